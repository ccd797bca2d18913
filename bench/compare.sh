#!/usr/bin/env bash
# Whole-process comparison of the catalogue conversions, side by side in one
# run on one machine: orvanta-cli, an awk program of the same conversions
# (and, for usgs-to-slip, the same without print zones: the least such a
# program does), the numpy/pandas script a Python user would write, and
# `cat` of the same file as the floor. Every program reads the same
# generated file and writes its output to a file. The programs run in
# turns, one run of each per turn, so that a machine whose speed drifts
# (other work starting or ending) slows them alike; each program's fastest
# and median run are shown. The table gives wall-clock seconds, CPU seconds
# (user + system, of the fastest run), records per second, each program's
# time over orvanta-cli's ("x cli": how many times slower than orvanta-cli)
# and over cat's ("x cat"), and peak memory (maximum resident set, from
# /usr/bin/time). The ratios use the fastest wall-clock seconds; the load
# average before and after says whether the machine was idle.
#
#   bash bench/compare.sh [--runs N] [--realtime] [RECORDS]
#                                                default 7 turns, 1000000 records;
#                                                --realtime runs every program
#                                                measured at real-time priority
#                                                (chrt -f 10, root only), so that
#                                                other work on a shared machine
#                                                waits while it runs
#   bash bench/compare.sh --memory               peak memory of orvanta-cli for
#                                                1,000 and 10,000,000 records
#   bash bench/compare.sh --plot [--runs N] [RECORDS]
#                                                the stereonet of the P and T
#                                                axes' densities as a PNG of
#                                                2000 pixels beside the
#                                                conversion of the same
#                                                catalogue, taken in turns
#                                                (default 7 runs)
#
# Needs cmake and g++ (orvanta-cli is built in Release in build/bench),
# mawk (or gawk), /usr/bin/time and python3 with numpy and pandas for the
# Python peer: on Debian `apt-get install time mawk python3-numpy
# python3-pandas`, which `tools/dev bench` installs.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build/bench"

runs=7
runs_given=""
priority=()
mode=compare
n=1000000
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; runs_given=1; shift 2 ;;
    --memory) mode=memory; shift ;;
    --plot) mode=plot; shift ;;
    --realtime) priority=(chrt -f 10); shift ;;
    -h|--help) sed -n '2,37p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) n=$1; shift ;;
  esac
done

missing=()
[ -x /usr/bin/time ] || missing+=("time")
awk=$(command -v mawk || command -v gawk || true)
[ -n "$awk" ] || missing+=("mawk")
command -v cmake >/dev/null || missing+=("cmake")
# A python3 earlier on PATH (pyenv, a venv) may lack numpy and pandas; the
# system's has them when python3-numpy and python3-pandas are installed.
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import numpy, pandas' 2>/dev/null; then
    python=$(command -v "$candidate"); break
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "compare.sh needs: ${missing[*]} (apt-get install ${missing[*]})" >&2
  exit 2
fi
if [ -z "$python" ] && [ "$mode" = compare ]; then
  echo "compare.sh: no python3 with numpy and pandas (apt-get install python3-numpy python3-pandas);" \
       "the Python peer is left out" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Building orvanta-cli (Release) in $build ..."
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$top" -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF -DORVANTA_BENCH=ON >/dev/null
cmake --build "$build" --target orvanta-cli -j"$(nproc)" -- -s >/dev/null
cli="$build/cli/orvanta-cli"

# make_usgs N FILE: N random focal solutions to a tenth of a degree, CR LF
# line ends (seeded: the same file every run).
make_usgs() {
  "$awk" -v n="$1" 'BEGIN {
    srand(20261213); printf "%d\r\n", n
    for (i = 0; i < n; i++)
      printf "%.1f %.1f %.1f\r\n", int(rand() * 3600) / 10, int(rand() * 900) / 10, int(rand() * 3600) / 10 - 180
  }' >"$2"
}

# measure LABEL RECORDS COMMAND...: the fastest of $runs runs, standard
# output to $sink; adds a row "label|records|seconds|cpu|peak KB".
rows=()
sink="$work/stdout"
measure() {
  local label=$1 records=$2; shift 2
  local best="" best_cpu="" peak=0 timing real user sys kb
  for ((run = 0; run < runs; run++)); do
    # Every program writes a new file: the outputs of the run before are
    # removed first, outside the timing. Freeing a file of 48 MB makes this
    # machine's ext4 (mounted with online discard) wait 20 ms for the disk,
    # and only the programs that replace their own output or truncate the
    # one before them would pay it.
    rm -f "$work"/out-*.txt
    : >"$sink"
    TIMEFORMAT='%3R %3U %3S'
    if ! timing=$( { time "${priority[@]}" /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$sink" 2>"$work/stderr"; } 2>&1 ); then
      echo "compare.sh: $label failed:" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
    read -r real user sys <<<"$timing"
    kb=$(tail -n 1 "$work/peak")
    [ "$kb" -gt "$peak" ] && peak=$kb
    if [ -z "$best" ] || "$awk" -v a="$real" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$real
      best_cpu=$("$awk" -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    fi
  done
  rows+=("$label|$records|$best|$best_cpu|$peak")
}

# report CLI_SECONDS CAT_SECONDS: the table of the rows.
report() {
  printf '%-30s %9s %9s %13s %9s %9s %9s\n' "program" "seconds" "cpu s" "records/s" "x cli" "x cat" "peak MiB"
  local row label records seconds cpu kb
  for row in "${rows[@]}"; do
    IFS='|' read -r label records seconds cpu kb <<<"$row"
    "$awk" -v l="$label" -v r="$records" -v s="$seconds" -v u="$cpu" -v kb="$kb" -v c="$1" -v f="$2" 'BEGIN {
      t = (s > 0.001 ? s : 0.001)
      printf "%-30s %9.3f %9.3f %13.0f %9.2f %9.1f %9.1f\n", l, s, u, r / t, t / (c > 0.001 ? c : 0.001), t / (f > 0.001 ? f : 0.001), kb / 1024
    }'
  done
}

# best_and_median ROWS...: "fastest|median|cpu of the fastest|peak KB".
best_and_median() {
  printf '%s\n' "$@" | "$awk" -F'|' '{ t[NR] = $3; c[NR] = $4; if ($5 > kb) kb = $5 }
    END { n = NR; for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x; x = c[i]; c[i] = c[j]; c[j] = x }
          printf "%.3f|%.3f|%.3f|%d", t[1], t[int((n + 1) / 2)], c[1], kb }'
}
if [ "$mode" = memory ]; then
  runs=1
  echo "Peak memory of orvanta-cli (maximum resident set):"
  for records in 1000 10000000; do
    echo "  generating $records focal solutions ..."
    make_usgs "$records" "$work/usgs.txt"
    measure "usgs-to-slip" "$records" "$cli" usgs-to-slip "$work/usgs.txt" "$work/slip.txt"
    sink=/dev/null
    measure "slip-to-focal" "$records" "$cli" slip-to-focal "$work/slip.txt" -
    sink="$work/stdout"
    rm -f "$work/usgs.txt" "$work/slip.txt"
  done
  printf '%-16s %12s %12s %10s\n' "conversion" "records" "seconds" "peak KiB"
  declare -A first
  for row in "${rows[@]}"; do
    IFS='|' read -r label records seconds cpu kb <<<"$row"
    printf '%-16s %12s %12s %10s\n' "$label" "$records" "$seconds" "$kb"
    if [ -z "${first[$label]:-}" ]; then
      first[$label]=$kb
    else
      growth=$((kb - first[$label]))
      verdict=$([ "$growth" -le 4096 ] && echo "within" || echo "beyond")
      echo "  $label: 10,000,000 records take $growth KiB more than 1,000 ($verdict 4 MiB)"
    fi
  done
  exit 0
fi

echo "Generating $n focal solutions and their fault-slip records in $work ..."
make_usgs "$n" "$work/usgs.txt"
"$cli" usgs-to-slip "$work/usgs.txt" "$work/slip.txt"

if [ "$mode" = plot ]; then
  # The two in turns, so that a machine whose speed drifts slows both
  # alike; the fastest run of each counts, and the median is shown too.
  [ "$runs_given" ] || runs=7
  plot_rows=() conversion_rows=()
  for ((turn = 0; turn < runs; turn++)); do
    rows=()
    runs_saved=$runs; runs=1
    measure "orvanta-cli usgs-to-slip" "$n" "$cli" usgs-to-slip "$work/usgs.txt" "$work/out-cli.txt"
    measure "orvanta-cli plot (png 2000)" "$n" "$cli" plot "$work/slip.txt" "$work/pt.png" --show density --size 2000
    runs=$runs_saved
    conversion_rows+=("${rows[0]}") plot_rows+=("${rows[1]}")
  done
  IFS='|' read -r conv_best conv_median conv_cpu conv_kb <<<"$(best_and_median "${conversion_rows[@]}")"
  IFS='|' read -r plot_best plot_median plot_cpu plot_kb <<<"$(best_and_median "${plot_rows[@]}")"
  echo
  echo "== $n records, $runs turns: fastest and median wall-clock seconds"
  printf '%-30s %9s %9s %9s %9s\n' "program" "fastest" "median" "cpu s" "peak MiB"
  printf '%-30s %9s %9s %9s %9.1f\n' "orvanta-cli usgs-to-slip" "$conv_best" "$conv_median" "$conv_cpu" "$("$awk" -v k="$conv_kb" 'BEGIN { print k / 1024 }')"
  printf '%-30s %9s %9s %9s %9.1f\n' "orvanta-cli plot (png 2000)" "$plot_best" "$plot_median" "$plot_cpu" "$("$awk" -v k="$plot_kb" 'BEGIN { print k / 1024 }')"
  "$awk" -v p="$plot_best" -v c="$conv_best" -v pm="$plot_median" -v cm="$conv_median" \
    'BEGIN { printf "plot over conversion: %.2f fastest, %.2f median\n", p / c, pm / cm }'
  exit 0
fi

echo "The programs run in turns, $runs turns${priority[*]:+, at real-time priority}; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# report_turns CLI_LABEL CAT_LABEL LABEL...: per program its fastest and
# median of the turns (rows of "label|records|seconds|cpu|peak KB" in
# turn_rows), over orvanta-cli's and cat's fastest.
report_turns() {
  local cli_label=$1 cat_label=$2; shift 2
  local label best median cpu kb cli_best cat_best mine
  declare -A bests medians cpus kbs
  for label in "$@"; do
    mapfile -t mine < <(printf '%s\n' "${turn_rows[@]}" | "$awk" -F'|' -v l="$label" '$1 == l')
    IFS='|' read -r best median cpu kb <<<"$(best_and_median "${mine[@]}")"
    bests[$label]=$best medians[$label]=$median cpus[$label]=$cpu kbs[$label]=$kb
  done
  cli_best=${bests[$cli_label]} cat_best=${bests[$cat_label]}
  printf '%-34s %8s %8s %8s %12s %8s %8s %9s\n' "program" "fastest" "median" "cpu s" "records/s" "x cli" "x cat" "peak MiB"
  for label in "$@"; do
    "$awk" -v l="$label" -v r="$n" -v s="${bests[$label]}" -v m="${medians[$label]}" -v u="${cpus[$label]}" \
      -v kb="${kbs[$label]}" -v c="$cli_best" -v f="$cat_best" 'BEGIN {
      t = (s > 0.001 ? s : 0.001)
      printf "%-34s %8.3f %8.3f %8.3f %12.0f %8.2f %8.1f %9.1f\n", l, s, m, u, r / t, t / (c > 0.001 ? c : 0.001), t / (f > 0.001 ? f : 0.001), kb / 1024
    }'
  done
}

for conversion in usgs-to-slip slip-to-focal; do
  if [ "$conversion" = usgs-to-slip ]; then input="$work/usgs.txt"; peer="$top/bench/peers/usgs_to_slip.awk"
  else input="$work/slip.txt"; peer="$top/bench/peers/slip_to_focal.awk"; fi
  cli_label="orvanta-cli $conversion"
  awk_label="$(basename "$awk") -f $(basename "$peer")"
  plain="$top/bench/peers/usgs_to_slip_plain.awk"
  plain_label="$(basename "$awk") -f $(basename "$plain")"
  labels=("cat" "$cli_label" "$awk_label")
  [ "$conversion" = usgs-to-slip ] && labels+=("$plain_label")
  [ -n "$python" ] && labels+=("python3 numpy/pandas")
  turn_rows=()
  for ((turn = 0; turn < runs; turn++)); do
    rows=()
    runs_saved=$runs; runs=1
    measure "cat" "$n" cat "$input"
    measure "$cli_label" "$n" "$cli" "$conversion" "$input" "$work/out-cli.txt"
    out_bytes=$(wc -c <"$work/out-cli.txt")
    measure "$awk_label" "$n" "$awk" -f "$peer" "$input"
    [ "$conversion" = usgs-to-slip ] && measure "$plain_label" "$n" "$awk" -f "$plain" "$input"
    if [ -n "$python" ]; then
      measure "python3 numpy/pandas" "$n" "$python" "$top/bench/peers/convert_pandas.py" "$conversion" "$input" "$work/out-py.txt"
    fi
    runs=$runs_saved
    turn_rows+=("${rows[@]}")
  done
  echo
  echo "== $conversion: $n records, $(wc -c <"$input") bytes in, $out_bytes bytes out, $runs turns"
  report_turns "$cli_label" "cat" "${labels[@]}"
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
