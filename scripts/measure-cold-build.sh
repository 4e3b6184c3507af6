#!/usr/bin/env bash
# Times a cold build of the test configuration (the one `make test` uses) on two cores with an empty
# compiler cache, from a fresh clone of the committed tree, and prints the 20 slowest build steps
# from .ninja_log. Nothing of the developer's own cache or build folders is touched.
#
#   scripts/measure-cold-build.sh                  # the whole test build
#   scripts/measure-cold-build.sh --tests          # then runs the tests too, timed apart
#   scripts/measure-cold-build.sh --target core_tests   # one target and what it needs
#   scripts/measure-cold-build.sh -- -DTALLOWMERE_UNITY=OFF -DTALLOWMERE_PCH=OFF   # other settings
#   scripts/measure-cold-build.sh --ci             # the whole of .ci/run instead, as CI runs it,
#                                                  # cold then warm; LOGS=folder keeps its logs
#                                                  # (and the build's step log in every mode)
#
# The build is pinned to two cores, 0 and 1 unless CORES says otherwise (taskset); other work on
# those cores makes it slower, so say what else ran when quoting a figure.
set -euo pipefail

run_tests=no
whole_ci=no
targets=()
settings=()
while (($#)); do
  case "$1" in
    --tests) run_tests=yes ;;
    --ci) whole_ci=yes ;;
    --target) targets+=(--target "$2"); shift ;;
    --) shift; settings=("$@"); break ;;
    *) echo "usage: $0 [--ci | --tests] [--target T]... [-- cmake settings...]" >&2; exit 2 ;;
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

if [ "$whole_ci" = yes ]; then
  # CI's own run, cold and then warm (a second clone with the cache the first one filled).
  echo "commit: $(git -C "$work/clone" log -1 --format='%h %cs'), cores $cores, load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
  logs=${LOGS:-$work}
  mkdir -p "$logs"
  for pass in cold warm; do
    # The cold clone's build folders go first (the cache stays): the disk holds one test build at a time.
    # The warm clone is made from the cold one, so that both build the same commit whatever the
    # source checkout has come to since.
    [ "$pass" = warm ] && rm -rf "$work/clone/build" && git clone --quiet "$work/clone" "$work/clone-warm"
    folder="$work/clone"
    [ "$pass" = warm ] && folder="$work/clone-warm"
    # Each pass's own hits and misses (the warm one should miss only the objects that carry the
    # commit or the build folder's path).
    ccache --zero-stats > /dev/null
    start=$(date +%s)
    status=0
    (cd "$folder" && CI=true taskset -c "$cores" bash .ci/run < /dev/null > "$logs/ci-$pass.log" 2>&1) || status=$?
    took=$(($(date +%s) - start))
    echo "$pass .ci/run on two cores: $((took / 60)) min $((took % 60)) s wall (status $status), load at its end: $(cut -d' ' -f1-3 /proc/loadavg)"
    grep -E '^(ci:|repeat|check-|[0-9]+% tests passed|Total Test time)' "$logs/ci-$pass.log" | sed 's/^/    /' || true
    echo "    the compiler cache: $(ccache --print-stats | awk '$1 ~ /^(direct_cache_hit|preprocessed_cache_hit|cache_miss)$/ {printf "%s %s ", $1, $2}')"
    # A run that failed in its tests still says what its build took.
    if [ ! -f "$folder/build/test/.ninja_log" ]; then
      tail -n 40 "$logs/ci-$pass.log"
      exit 1
    fi
    if [ "$pass" = cold ]; then
      echo "the cold test build's steps:"
      python3 "$source_root/scripts/build-steps.py" --jobs 2 "$folder/build/test/.ninja_log" | sed 's/^/    /'
    else
      # A warm build should be cache hits and links only: what else took time shows here.
      echo "the warm test build's steps:"
      python3 "$source_root/scripts/build-steps.py" --jobs 2 --top 10 "$folder/build/test/.ninja_log" |
        sed -n '1,3p;/^by kind/,$p' | sed 's/^/    /'
    fi
    [ "$logs" = "$work" ] || cp "$folder/build/test/.ninja_log" "$logs/ninja-log-$pass.txt"
    if ((status)); then
      tail -n 40 "$logs/ci-$pass.log"
      exit 1
    fi
  done
  exit 0
fi
# The compiler `make test` builds with (its TEST_COMPILER; TEST_COMPILER=gcc here asks for g++).
read -ra compilers <<< "$(make -s --no-print-directory -C "$work/clone" test-compilers)"
cmake -S "$work/clone" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_SANITIZE=ON \
  -DTALLOWMERE_DEBUG_INFO=lines -DTALLOWMERE_UNITY=ON -DTALLOWMERE_PCH=ON "${compilers[@]}" "${settings[@]}" > "$work/configure.log"

start=$(date +%s)
if ! taskset -c "$cores" cmake --build "$build" -j 2 "${targets[@]}" > "$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  exit 1
fi
built=$(date +%s)

echo "commit: $(git -C "$work/clone" log -1 --format='%h %cs')"
echo "cold build on two cores: $(((built - start) / 60)) min $(((built - start) % 60)) s wall"
echo "build folder: $(du -sh "$build" | cut -f1), its compiler cache: $(du -sh "$CCACHE_DIR" | cut -f1)"
python3 "$source_root/scripts/build-steps.py" --jobs 2 "$build/.ninja_log"
# LOGS=folder keeps the build's step log, for scripts/build-steps.py.
if [ -n "${LOGS:-}" ]; then
  mkdir -p "$LOGS"
  cp "$build/.ninja_log" "$LOGS/ninja-log-cold.txt"
fi

if [ "$run_tests" = yes ]; then
  start=$(date +%s)
  status=0
  (cd "$build" && LC_ALL=C taskset -c "$cores" ctest -j 2 --timeout 600 > "$work/test.log" 2>&1) || status=$?
  tested=$(date +%s)
  # The summary: how many passed, and the names of those that failed (the folder goes at exit).
  sed -n '/tests passed/,$p' "$work/test.log"
  echo "tests on two cores: $(((tested - start) / 60)) min $(((tested - start) % 60)) s wall (ctest status $status)"
fi
