#!/usr/bin/env bash
# Differential run of the conversions: two builds of orvanta-cli (the one
# before a change and the one after it) convert the same random catalogues,
# and every output, message and exit status must be the same byte for byte.
# The catalogues mix what the readers and printers meet: angles to a tenth
# and to many digits, the special values 0, 90, 180, 270 and 360 with their
# signs, rakes of -180 and 180, exponent forms (9E1, 4.5e+1, 1E-7), leading
# zeros and signs, commas and tabs between fields, CR LF, LF and CR line
# ends; then small files that fail (a text field, too large an angle, a
# file that ends early) or leave lines unread, and every output of
# usgs-to-slip converted again by slip-to-focal.
#
#   bash bench/differential.sh OLD_CLI NEW_CLI [RECORDS] [ROUNDS]
#                                 default 1000000 records per round, 3 rounds
#
# Prints one line per comparison and a total; exits 1 at the first
# difference, leaving the files in the work folder it names.
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
records=${3:-1000000}
rounds=${4:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-differential.XXXXXX")
compared=0

# catalogue SEED RECORDS FILE: a random USGS catalogue (see above).
catalogue() {
  python3 - "$1" "$2" "$3" <<'EOF'
import random, sys
seed, n, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(seed)
special = ["0", "90", "180", "270", "360", "-180", "-90", "-0", "0.0", "90.0", "180.0", "360.0", "-180.0"]
ends = ["\r\n"] * 8 + ["\n", "\r"]
seps = [" "] * 12 + ["  ", ",", ", ", "\t", " ,"]
def angle(low, high):
    kind = rng.random()
    if kind < 0.55:
        return "%.1f" % (rng.randrange(int(low * 10), int(high * 10) + 1) / 10)
    if kind < 0.65:
        return str(rng.randint(int(low), int(high)))
    if kind < 0.75:
        return rng.choice(special)
    if kind < 0.82:
        return repr(rng.uniform(low, high))                     # 17 digits
    if kind < 0.87:
        return "%.*f" % (rng.randint(2, 6), rng.uniform(low, high))
    if kind < 0.91:
        v = rng.uniform(low, high)
        return rng.choice(["%.3E", "%.2e", "%E", "%.0e"]) % v  # exponent forms
    if kind < 0.94:
        return rng.choice(["+", "0", "00", "+0"]) + "%.1f" % rng.uniform(max(low, 0), high)
    if kind < 0.97:
        return rng.choice(["1E-7", "-1e-300", "5e-324", ".5", "-.25", "5.", "1e2", "9E1", "4.5e+1", "0.05"])
    return "%.1f" % (rng.randrange(int(low * 100), int(high * 100) + 1) / 100)
with open(path, "w", newline="") as out:
    out.write(str(n) + "\r\n")
    lines = []
    for _ in range(n):
        lines.append(angle(0, 360) + rng.choice(seps) + angle(0, 90) + rng.choice(seps) + angle(-180, 180) +
                     rng.choice(ends))
        if len(lines) == 10000:
            out.write("".join(lines)); lines = []
    out.write("".join(lines))
EOF
}

# same LABEL COMMAND ARGS...: runs both builds, each in a folder of its own
# where OUT stands for out.txt (so that messages naming it are alike), and
# compares the output files, standard output and error and exit status.
same() {
  local label=$1; shift
  local side rc
  for side in old new; do
    mkdir -p "$work/$side"
    rm -f "$work/$side/out.txt"
    set +e
    (cd "$work/$side" && "${!side}" "${@//OUT/out.txt}" >"$work/$side.stdout" 2>"$work/$side.stderr")
    rc=$?
    set -e
    echo "$rc" >"$work/$side.rc"
    [ -e "$work/$side/out.txt" ] || : >"$work/$side/out.txt"
  done
  for part in /out.txt .stdout .stderr .rc; do
    if ! cmp -s "$work/old$part" "$work/new$part"; then
      echo "DIFFERENT: $label (${part#?}): see $work" >&2
      cmp "$work/old$part" "$work/new$part" >&2 || true
      exit 1
    fi
  done
  compared=$((compared + 1))
  echo "same: $label ($(wc -c <"$work/new/out.txt") bytes to the file, $(wc -c <"$work/new.stdout") to standard" \
       "output, $(wc -c <"$work/new.stderr") to standard error, status $(cat "$work/new.rc"))"
}

for ((round = 1; round <= rounds; round++)); do
  catalogue "$round" "$records" "$work/usgs.txt"
  same "round $round: usgs-to-slip, $records records" usgs-to-slip "$work/usgs.txt" OUT
  cp "$work/new/out.txt" "$work/slip.txt"
  same "round $round: slip-to-focal" slip-to-focal "$work/slip.txt" OUT
  same "round $round: usgs-to-slip --verbose, standard output" usgs-to-slip --verbose "$work/usgs.txt" -
done

# Small files that end otherwise: their messages, the records kept.
cases=(
  "3\r\n30 60 -30\r\n10 x 30\r\n0 0 0\r\n"
  "3\r\n30 60 -30\r\n10 20 1e308\r\n"
  "2\r\n30 60 -30\r\n"
  "2\r\n30 60 -30\r\n10 20 30\r\nnotes\r\nmore notes\r\n"
  "many\r\n30 60 -30\r\n"
  ",30 60 -30\r\n"
  "2.5\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n10 11 12\r\n"
  "1\r\n,,\r\n"
  "1\r\n30 60\r\n\r\n"
  "2\r\n1e400 1 1\r\n2 2 2\r\n"
  "1\r\n123456789012345678 1 1\r\n"
)
index=0
for text in "${cases[@]}"; do
  index=$((index + 1))
  printf "$text" >"$work/case.txt"
  same "case $index: usgs-to-slip" usgs-to-slip "$work/case.txt" OUT
  same "case $index: usgs-to-slip --keep-partial" usgs-to-slip --keep-partial "$work/case.txt" OUT
  same "case $index: slip-to-focal" slip-to-focal "$work/case.txt" OUT
done

echo "all $compared comparisons the same"
rm -rf "$work"
