#!/usr/bin/env bash
# Whole-process comparison of the catalogue conversions, side by side in one
# run on one machine: orvanta-cli, an awk program of the same conversions,
# the numpy/pandas script a Python user would write, and `cat` of the same
# file as the floor. Prints seconds, records per second, the ratio of each
# peer's time to orvanta-cli's and to cat's, and peak memory (from
# /usr/bin/time).
#
#   bash bench/compare.sh [RECORDS]      default 1000000 records
#   bash bench/compare.sh --memory       peak memory of orvanta-cli for
#                                        1,000 and 10,000,000 records
#
# Needs: cmake, g++, mawk or gawk, /usr/bin/time (Debian package `time`),
# python3 with numpy and pandas for the Python peer (skipped without them).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build/bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -x /usr/bin/time ]; then
  echo "compare.sh needs /usr/bin/time (apt-get install time)" >&2
  exit 2
fi
awk=$(command -v mawk || command -v gawk || command -v awk)

echo "Building orvanta-cli (Release) in $build ..."
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF -DORVANTA_BENCH=ON >/dev/null
cmake --build "$build" --target orvanta-cli -j"$(nproc)" -- -s >/dev/null
cli="$build/cli/orvanta-cli"

# make_usgs N FILE: N random focal solutions (seeded: the same file every run).
make_usgs() {
  "$awk" -v n="$1" 'BEGIN {
    srand(20261213); printf "%d\r\n", n
    for (i = 0; i < n; i++)
      printf "%.1f %.1f %.1f\r\n", int(rand() * 3600) / 10, int(rand() * 900) / 10, int(rand() * 3600) / 10 - 180
  }' >"$2"
}

# measure LABEL RECORDS COMMAND...: one timed run; prints a row.
rows=()
measure() {
  local label=$1 records=$2; shift 2
  local stats
  stats=$( { /usr/bin/time -f '%e %M' "$@" >/dev/null 2>/dev/null; } 2>&1 | tail -n 1)
  rows+=("$label|$records|${stats% *}|${stats#* }")
}

report() {
  local cli_time=$1 cat_time=$2
  printf '%-32s %10s %14s %9s %9s %10s\n' "program" "seconds" "records/s" "x cli" "x cat" "peak MB"
  for row in "${rows[@]}"; do
    IFS='|' read -r label records seconds kb <<<"$row"
    "$awk" -v l="$label" -v r="$records" -v s="$seconds" -v kb="$kb" -v c="$cli_time" -v f="$cat_time" 'BEGIN {
      t = (s > 0.005 ? s : 0.005)
      printf "%-32s %10.2f %14.0f %9.2f %9.1f %10.1f\n", l, s, r / t, t / (c > 0.005 ? c : 0.005), t / (f > 0.005 ? f : 0.005), kb / 1024
    }'
  done
}

if [ "${1:-}" = "--memory" ]; then
  for n in 1000 10000000; do
    make_usgs "$n" "$work/usgs.txt"
    measure "usgs-to-slip" "$n" "$cli" usgs-to-slip "$work/usgs.txt" "$work/slip.txt"
    measure "slip-to-focal" "$n" "$cli" slip-to-focal "$work/slip.txt" "$work/focal.txt"
  done
  printf '%-16s %12s %10s\n' "conversion" "records" "peak KB"
  for row in "${rows[@]}"; do
    IFS='|' read -r label records seconds kb <<<"$row"
    printf '%-16s %12s %10s\n' "$label" "$records" "$kb"
  done
  exit 0
fi

n=${1:-1000000}
echo "Generating $n focal solutions and their fault-slip records in $work ..."
make_usgs "$n" "$work/usgs.txt"
"$cli" usgs-to-slip "$work/usgs.txt" "$work/slip.txt"

python_ok=false
for python in python3 /usr/bin/python3; do
  if "$python" -c 'import numpy, pandas' 2>/dev/null; then python_ok=true; break; fi
done

for conversion in usgs-to-slip slip-to-focal; do
  rows=()
  if [ "$conversion" = usgs-to-slip ]; then input="$work/usgs.txt"; peer="$top/bench/peers/usgs_to_slip.awk"
  else input="$work/slip.txt"; peer="$top/bench/peers/slip_to_focal.awk"; fi
  measure "cat" "$n" cat "$input"
  measure "orvanta-cli $conversion" "$n" "$cli" "$conversion" "$input" "$work/out-cli.txt"
  measure "$(basename "$awk") $(basename "$peer")" "$n" "$awk" -f "$peer" "$input"
  if $python_ok; then
    measure "python3 numpy/pandas" "$n" "$python" "$top/bench/peers/convert_pandas.py" "$conversion" "$input" "$work/out-py.txt"
  else
    echo "(numpy/pandas missing: the Python peer is skipped)"
  fi
  IFS='|' read -r _ _ cat_time _ <<<"${rows[0]}"
  IFS='|' read -r _ _ cli_time _ <<<"${rows[1]}"
  echo
  echo "== $conversion, $n records, $(wc -c <"$input") bytes in"
  report "$cli_time" "$cat_time"
done
