#!/usr/bin/env bash
# Times what a one-file change costs a developer: a comment of its own appended to FILE (so that
# the compiler cache cannot answer for it), the test build brought up to date and the tests whose
# executables that build linked anew run (scripts/test-changed.sh), pinned to CORES. FILE is put
# back afterwards with its old time, so the build still counts as current (a comment changed no code).
#
#   CORES=10,11 scripts/measure-one-change.sh core/Store/RecordStore.cpp core_tests
#
# Prints the build's and the tests' wall times, how many steps the build ran and how many tests
# ran, and the load at the start and end.
set -euo pipefail
cd "$(dirname "$0")/.."
file=$(realpath "$1")
shift
build=${BUILD:-build/test}
cores=${CORES:-$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')}
jobs=$(($(tr ',' '\n' <<< "$cores" | wc -l)))

saved=$(mktemp)
log=$(mktemp)
cp -p "$file" "$saved"
restore() {
  cp -p "$saved" "$file"
  rm -f "$saved" "$log"
}
trap restore EXIT

echo "measure-one-change: $file on cores $cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "// A change of one line, $(date +%s%N)." >> "$file"
start=$(date +%s.%N)
BUILD=$build JOBS=$jobs TEST_JOBS=4 taskset -c "$cores" bash scripts/test-changed.sh "$@" 2>&1 | tee "$log" |
  grep -E '^\[[0-9]+/[0-9]+\]|tests passed|Total Test time|FAILED|test-changed|^\s+[0-9]+ - ' | tail -n 12 || true
end=$(date +%s.%N)
steps=$(grep -oE '^\[[0-9]+/[0-9]+\]' "$log" | tail -n 1 || true)
tests=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
test_time=$(grep -oE 'Total Test time \(real\) = +[0-9.]+ sec' "$log" | grep -oE '[0-9.]+ sec' || echo "0 sec")
echo "measure-one-change: build and tests $(python3 -c "print(round($end - $start))") s (the tests $test_time; build steps $steps; $tests), load $(cut -d' ' -f1-3 /proc/loadavg)"
# Put back here as well as on the way out: two runs in a loop were seen to leave their comment
# behind.
restore
trap - EXIT
