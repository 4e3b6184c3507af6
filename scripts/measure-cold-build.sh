#!/usr/bin/env bash
# Times a cold build of the test configuration (the one `make test` uses) on two cores with an empty
# compiler cache, from a fresh clone of the committed tree, and prints the 20 slowest build steps
# from .ninja_log. Nothing of the developer's own cache or build folders is touched.
#
#   scripts/measure-cold-build.sh                  # the whole test build
#   scripts/measure-cold-build.sh --tests          # then runs the tests too, timed apart
#   scripts/measure-cold-build.sh --target core_tests   # one target and what it needs
#   scripts/measure-cold-build.sh -- -DTALLOWMERE_UNITY=OFF -DTALLOWMERE_PCH=OFF   # other settings
#
# The build is pinned to two cores, 0 and 1 unless CORES says otherwise (taskset); other work on
# those cores makes it slower, so say what else ran when quoting a figure.
set -euo pipefail

run_tests=no
targets=()
settings=()
while (($#)); do
  case "$1" in
    --tests) run_tests=yes ;;
    --target) targets+=(--target "$2"); shift ;;
    --) shift; settings=("$@"); break ;;
    *) echo "usage: $0 [--tests] [--target T]... [-- cmake settings...]" >&2; exit 2 ;;
  esac
  shift
done

cores=${CORES:-0,1}
source_root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-cold.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone --quiet "$source_root" "$work/clone"
build="$work/clone/build/test"

# An empty cache of its own: every compile is a miss, as on a new machine.
export CCACHE_DIR="$work/ccache"
cmake -S "$work/clone" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_SANITIZE=ON \
  -DTALLOWMERE_DEBUG_INFO=lines -DTALLOWMERE_UNITY=ON -DTALLOWMERE_PCH=ON "${settings[@]}" > "$work/configure.log"

start=$(date +%s)
if ! taskset -c "$cores" cmake --build "$build" -j 2 "${targets[@]}" > "$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  exit 1
fi
built=$(date +%s)

echo "commit: $(git -C "$work/clone" log -1 --format='%h %cs')"
echo "cold build on two cores: $(((built - start) / 60)) min $(((built - start) % 60)) s wall"
# .ninja_log lines: start ms, end ms, mtime, output, hash.
awk -F'\t' 'NR > 1 { total += $2 - $1; steps++ }
            END { printf "build steps: %d, compiler and linker time: %d min\n", steps, total / 60000 }' "$build/.ninja_log"
echo "build folder: $(du -sh "$build" | cut -f1), its compiler cache: $(du -sh "$CCACHE_DIR" | cut -f1)"
echo "slowest 20 steps (seconds):"
awk -F'\t' 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$build/.ninja_log" | sort -rn | head -n 20

if [ "$run_tests" = yes ]; then
  start=$(date +%s)
  status=0
  (cd "$build" && LC_ALL=C taskset -c "$cores" ctest -j 2 --timeout 600 > "$work/test.log" 2>&1) || status=$?
  tested=$(date +%s)
  # The summary: how many passed, and the names of those that failed (the folder goes at exit).
  sed -n '/tests passed/,$p' "$work/test.log"
  echo "tests on two cores: $(((tested - start) / 60)) min $(((tested - start) % 60)) s wall (ctest status $status)"
fi
