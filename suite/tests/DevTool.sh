#!/usr/bin/env bash
# tools/dev as a new user meets it, with cmake, ctest and the package tools
# replaced by recorders: `run` without a display says so, and how to get
# one, before it builds anything; `test` says its steps and builds with the
# build's progress shown; both build with warnings as errors.
# Usage: DevTool.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/tools" "$work/tree/build/test" "$work/bin"
cp "$source_dir/tools/dev" "$work/tree/tools/dev"
log="$work/calls.log"
for tool in cmake ctest apt-get sudo; do
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >> "%s"\n' "$tool" "$log" > "$work/bin/$tool"
done
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$work/bin/dpkg-query"
chmod +x "$work/bin/"*
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run, no display.
: > "$log"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" \
      bash "$work/tree/tools/dev" run 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "run without a display succeeded"
grep -q "no display" <<<"$out" || fail "run without a display did not say so: $out"
grep -q "Xvfb" <<<"$out" || fail "run without a display did not say how to get one: $out"
[ ! -s "$log" ] || fail "run without a display configured or built: $(cat "$log")"

# test: its steps, a build with progress, warnings as errors.
: > "$log"
out=$(PATH="$work/bin:$PATH" bash "$work/tree/tools/dev" test 2>&1)
grep -q "==> Building" <<<"$out" || fail "test did not say it builds: $out"
configure=$(grep '^cmake -S' "$log")
grep -q -- "-DCMAKE_RULE_MESSAGES=ON" <<<"$configure" || fail "test builds without progress: $configure"
grep -q -- "-DORVANTA_WERROR=ON" <<<"$configure" || fail "test builds without warnings as errors: $configure"
grep -q '^ctest ' "$log" || fail "test ran no tests: $(cat "$log")"

[ "$failures" -eq 0 ] && echo "tools/dev: all checks passed"
exit "$failures"
