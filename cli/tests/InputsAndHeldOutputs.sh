# One subcommand that writes, given as a template of its arguments in which
# IN and OUT stand for its input and its output, run on FIXTURE:
# - it reads its input by every name: the file, <(...), "-" and /dev/stdin,
#   and (unless "--any-output") writes the same output each time;
# - it refuses every output that is its input (the name, another spelling,
#   a hard link, standard output appended to it) and leaves the input as
#   it was.
# Usage: InputsAndHeldOutputs.sh [--any-output] FIXTURE ARGUMENT...
set -u
same=1
if [ "$1" = --any-output ]; then same=0; shift; fi
fixture=$1
shift
template=("$@")
fail() { echo "$*" >&2; exit 1; }
run() {
  local args=() a
  for a in "${template[@]}"; do
    case $a in
      IN) args+=("$1") ;;
      OUT) args+=("$2") ;;
      *) args+=("$a") ;;
    esac
  done
  "$CLI" "${args[@]}"
}

cp "$fixture" in.txt
cp in.txt before.txt
ln in.txt linked.txt
run in.txt ref.out > /dev/null 2> ref.err || fail "the file itself failed: $(cat ref.err)"
[ -s ref.out ] || fail "the file itself gave no output"
run <(cat in.txt) substituted.out > /dev/null 2> err.txt || fail "<(...) failed: $(cat err.txt)"
run - dash.out < in.txt > /dev/null 2> err.txt || fail "- failed: $(cat err.txt)"
run /dev/stdin stdin.out < in.txt > /dev/null 2> err.txt || fail "/dev/stdin failed: $(cat err.txt)"
for out in substituted.out dash.out stdin.out; do
  [ -s "$out" ] || fail "$out is empty"
  if [ $same = 1 ]; then cmp -s ref.out "$out" || fail "$out differs from the file's output"; fi
done

for held in in.txt ./in.txt linked.txt "$PWD/in.txt"; do
  run in.txt "$held" > /dev/null 2> err.txt && fail "the output $held, its input, was written"
  grep -q "are the same file" err.txt || fail "the output $held: $(cat err.txt)"
  cmp -s in.txt before.txt || fail "the input changed with the output $held"
done
run in.txt - >> in.txt 2> err.txt && fail "standard output appended to the input was written"
grep -q "are the same file" err.txt || fail "standard output appended to the input: $(cat err.txt)"
cmp -s in.txt before.txt || fail "the input changed with standard output appended to it"
run - in.txt < in.txt > /dev/null 2> err.txt && fail "the output that is standard input was written"
cmp -s in.txt before.txt || fail "the input changed when it was standard input"
exit 0
