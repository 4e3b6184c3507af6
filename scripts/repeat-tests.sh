#!/usr/bin/env bash
# Repeats the tests of time, threads and processes on two loaded cores: every case whose name says
# Timeout, Wait, Poll, Idle, Late, Stall, Clock, Timer, Debounce, Retry, Thread, Race, Concurrent or
# Child runs COUNT times in a row in each test executable of the build folder, pinned to two cores
# that busy loops keep loaded too, so that a case racing what it checks fails here instead of once
# in a while in CI. Each failure is reported with its case and run; the closing line counts them.
#
#   scripts/repeat-tests.sh                    # 30 runs of each case, build/test, the first two cores
#   scripts/repeat-tests.sh 5                  # 5 runs (what CI does: .ci/run)
#   BUILD=build/x CORES=4,5 LOAD=0 scripts/repeat-tests.sh 30   # another folder, cores, no busy loops
#   scripts/repeat-tests.sh --list             # the cases it would repeat, and how many
#
# Each executable with at least SPLIT_FROM cases (default 10) has them split over SHARDS processes
# (default 2), so that the cases of one executable use both cores once the others are done; one
# with fewer runs as one process, since a sanitized process's start and leak check at its exit
# cost about as much as a few cases. At most REPEAT_JOBS processes (default 12: the crowding the
# cases are meant to meet, not the build's JOBS) run at once, the executables with the most cases
# first, since core's areas make some forty executables. The executables must be built (`make
# test`, or cmake --build of the *_tests targets). Exits 1 when any case failed, crashed or never
# finished (TIMEOUT seconds a run, default 300, times COUNT for one process), or an executable
# could not list its cases; 0 otherwise. The logs of what failed are kept in BUILD/repeat-logs.
set -euo pipefail
cd "$(dirname "$0")/.."

list_only=no
if [ "${1:-}" = --list ]; then
  list_only=yes
  shift
fi
count=${1:-30}
build=${BUILD:-build/test}
# The first two cores this process may run on (CI may itself be pinned to two).
cores=${CORES:-$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')}
load=${LOAD:-1}
shards=${SHARDS:-2}
split_from=${SPLIT_FROM:-10}
at_once=${REPEAT_JOBS:-12}
timeout_seconds=$((${TIMEOUT:-300} * count))
words='Timeout|Wait|Poll|Idle|Late|Stall|Clock|Timer|Debounce|Retry|Thread|Race|Concurrent|Child'
root=$(pwd)

executables=()
for name in base packages platform app service; do
  for place in "$build/$name/${name}_tests" "$build/${name}_tests"; do
    if [ -x "$place" ]; then
      executables+=("$place")
      break
    fi
  done
done
# core's areas each have their own (core/Store/core_Store_tests).
while IFS= read -r place; do executables+=("$place"); done < <(find "$build/core" -mindepth 2 -maxdepth 2 -type f \
  -name 'core_*_tests' -perm -u+x 2>/dev/null | sort)
if ((${#executables[@]} == 0)); then
  echo "repeat-tests: no test executables in $build (build them first)" >&2
  exit 2
fi

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export LC_ALL=C
# The temporary folder the suite's tests use (TALLOWMERE_TEST_TEMP_FOLDER, cmake/Layers.cmake).
temp_folder=$(sed -n 's/^TALLOWMERE_TEST_TEMP_FOLDER:PATH=//p' "$build/CMakeCache.txt")
if [[ -n $temp_folder ]]; then export TMPDIR=$temp_folder; fi
# A sanitizer's report names its functions and lines only through the symbolizer the build found.
symbolizer=$(sed -n 's/^TALLOWMERE_SYMBOLIZER:FILEPATH=//p' "$build/CMakeCache.txt")
if [[ -x $symbolizer ]]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi

# The full names (Suite.Case, with the parameter's name) that match, one per line, into $2; an
# executable that cannot list its cases (it crashed while registering them) leaves its output and
# status beside, in $2.failed, and is counted as a failure below rather than as no cases.
cases_of() {
  local listing status=0
  listing=$("$1" --gtest_list_tests 2> "$2.stderr") || status=$?
  if ((status != 0)); then
    { echo "exited with status $status while listing its cases"; tail -n 40 "$2.stderr"; } > "$2.failed"
    : > "$2"
    return
  fi
  awk '
    /^[^ ]/ { suite = $1; next }
    /^  / { name = $1; print suite name }' <<< "$listing" | grep -E "$words" > "$2" || true
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-repeat.XXXXXX")
busy=()
finish() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

# Each executable's list is asked for at once (a sanitized start loads its libraries for a second
# or so), four at a time; then read in their order.
listed=0
for executable in "${executables[@]}"; do
  if ((listed >= 4)); then wait -n || true; listed=$((listed - 1)); fi
  cases_of "$executable" "$work/$(basename "$executable").cases" &
  listed=$((listed + 1))
done
wait

total=0
declare -A filters
for executable in "${executables[@]}"; do
  mapfile -t cases < "$work/$(basename "$executable").cases"
  total=$((total + ${#cases[@]}))
  if ((${#cases[@]})); then
    filters[$executable]=$(IFS=:; echo "${cases[*]}")
  fi
  if [ "$list_only" = yes ]; then printf '%s\n' "${cases[@]/#/$(basename "$executable") }"; fi
done
# An executable that could not list its cases is a failure, never a source of no cases.
unlisted=0
for executable in "${executables[@]}"; do
  failed_listing="$work/$(basename "$executable").cases.failed"
  if [ -s "$failed_listing" ]; then
    echo "FAILED $(basename "$executable"): $(head -n 1 "$failed_listing")"
    tail -n +2 "$failed_listing" | sed 's/^/    /'
    unlisted=$((unlisted + 1))
  fi
done
if [ "$list_only" = yes ]; then
  echo "repeat-tests: $total cases"
  exit $((unlisted > 0))
fi
echo "repeat-tests: $total cases, $count runs each, on cores $cores$( ((load)) && echo ' with two busy loops')"

# The busy loops: one per core, at the tests' own priority, so that the tests get about half.
if ((load)); then
  for core in ${cores//,/ }; do
    taskset -c "$core" bash -c 'while :; do :; done' &
    busy+=($!)
  done
fi

start=$(date +%s)
# The executables' shards run JOBS at a time, the executables with the most cases first, each
# shard its cases COUNT times over.
pids=()
logs=()
running() {
  local pid alive=0
  for pid in "${pids[@]}"; do if kill -0 "$pid" 2>/dev/null; then alive=$((alive + 1)); fi; done
  echo "$alive"
}
declare -A case_count
for executable in "${!filters[@]}"; do
  case_count[$executable]=$(tr ':' '\n' <<< "${filters[$executable]}" | wc -l)
done
mapfile -t ordered < <(for executable in "${!filters[@]}"; do echo "${case_count[$executable]} $executable"; done |
  sort -rn | cut -d' ' -f2-)
for executable in "${ordered[@]}"; do
  parts=$shards
  if ((case_count[$executable] < split_from)); then parts=1; fi
  for ((shard = 0; shard < parts; shard++)); do
    while (($(running) >= at_once)); do wait -n || true; done
    log="$work/$(basename "$executable").$shard.log"
    logs+=("$log")
    (
      program=$executable
      if [[ $program != /* ]]; then program=$root/$program; fi
      cd "$(dirname "$program")"
      status=0
      GTEST_TOTAL_SHARDS=$parts GTEST_SHARD_INDEX=$shard timeout --signal=ABRT "$timeout_seconds" \
        taskset -c "$cores" "$program" --gtest_filter="${filters[$executable]}" \
        --gtest_repeat="$count" > "$log" 2>&1 || status=$?
      echo "$status" > "$log.status"
    ) &
    pids+=($!)
  done
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
elapsed=$(($(date +%s) - start))

# A failed shard's log is kept in the build folder, since the work folder goes at the end.
kept_logs="$build/repeat-logs"
rm -rf "$kept_logs"
keep_log() {
  mkdir -p "$kept_logs"
  cp "$1" "$kept_logs/"
  echo "    (the whole log: $kept_logs/$(basename "$1"))"
}

# What a process that ended badly says of why: the case it was in (the last one begun and not
# ended) and the head of the sanitizer's or the runtime's report, which names the fault and where;
# its tail is only the sanitizer's legend. Else the log's last lines.
crash_cause() {
  local log=$1 running
  running=$(awk '/^\[ RUN      \] / { name = $4 } /^\[       (OK|FAILED) \] / { name = "" } END { print name }' "$log")
  if [ -n "$running" ]; then echo "    in $running"; fi
  if grep -q -m1 -E 'ERROR: [A-Za-z]+Sanitizer|runtime error:|terminate called|Segmentation fault' "$log"; then
    grep -A40 -m1 -E 'ERROR: [A-Za-z]+Sanitizer|runtime error:|terminate called|Segmentation fault' "$log" |
      sed 's/^/    /'
  else
    tail -n 30 "$log" | sed 's/^/    /'
  fi
}

failures=$unlisted
passed=0
for log in "${logs[@]}"; do
  name=$(basename "$log" .log)
  status=$(cat "$log.status")
  # Each run ends with "[  PASSED  ] N tests." (the cases that passed in it).
  passed=$((passed + $(awk '/^\[  PASSED  \] [0-9]+ test/ { n += $4 } END { print n + 0 }' "$log")))
  # gtest prints each failed case once per run it failed in: "[  FAILED  ] Suite.Case (12 ms)".
  failed=$(grep -E '^\[  FAILED  \] [A-Za-z_0-9/.]+ \(' "$log" | sed -E 's/^\[  FAILED  \] ([^ ]+).*/\1/' | sort | uniq -c || true)
  if [ -n "$failed" ]; then
    while read -r times case; do
      echo "FAILED $name $case: $times of $count runs"
      failures=$((failures + times))
    done <<< "$failed"
    # The first failure's own lines, for the reason.
    grep -B2 -A12 -m1 -E '^[^ ]+:[0-9]+: Failure' "$log" | sed 's/^/    /' | head -n 30
    keep_log "$log"
  fi
  if [ "$status" != 0 ] && [ -z "$failed" ]; then
    # Crashed or hung: no case's failure was printed, the process ended badly.
    echo "FAILED $name (a shard): exited with status $status before its runs ended$( [ "$status" = 124 ] && echo " (timed out after ${timeout_seconds} s)")"
    crash_cause "$log"
    keep_log "$log"
    failures=$((failures + 1))
  fi
done
echo "repeat-tests: $total cases x $count runs in $((elapsed / 60)) min $((elapsed % 60)) s"
echo "repeat: $passed passed, $failures failed"
((failures == 0))
