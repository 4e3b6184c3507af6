#!/usr/bin/env bash
# Builds the test build and runs the tests whose executables, or the build's shared libraries they
# load, that build wrote anew: after a change to one area of core, the tests of that area and of
# every area, layer and program that links it, and nothing else. A test executable links only the
# areas it uses (cmake/CoreAreas.cmake), so a change to an area high up reruns little and one low
# down reruns most of the suite.
#
#   scripts/test-changed.sh                          # build/test, every target
#   scripts/test-changed.sh core_tests               # only these targets (core's tests here)
#   BUILD=build/x JOBS=2 TEST_JOBS=4 scripts/test-changed.sh
#   LABEL=core scripts/test-changed.sh core_tests     # and of those, only the tests of core's areas
#
# Prints the tests it runs and ctest's summary; exits as ctest does (0 when nothing was relinked).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD:-build/test}")
jobs=${JOBS:-3}
test_jobs=${TEST_JOBS:-4}

before=$(mktemp)
trap 'rm -f "$before"' EXIT
# Executables written after this file are the ones the build relinked.
touch "$before"
sleep 1
if (($#)); then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi

# The number of each test whose executable, or a library of the build it loads, is newer than the
# mark (ctest numbers tests from 1). The loader names the libraries (LD_TRACE_LOADED_OBJECTS).
numbers=$(cd "$build" && ctest --show-only=json-v1 | python3 -c '
import json, os, re, subprocess, sys
mark = os.stat(sys.argv[1]).st_mtime
build = os.path.realpath(sys.argv[2])
tests = json.load(sys.stdin)["tests"]
changed = {}
def written_anew(program):
    if not os.path.realpath(program).startswith(build + "/"):
        return False  # cmake and the like: the build writes none of them
    if program not in changed:
        files = [program]
        traced = subprocess.run([program], env={"LD_TRACE_LOADED_OBJECTS": "1"}, capture_output=True, text=True)
        files += [path for path in re.findall(r"=> (/\S+)", traced.stdout)
                  if os.path.realpath(path).startswith(build + "/")]
        changed[program] = any(os.stat(path).st_mtime > mark for path in files)
    return changed[program]
for number, test in enumerate(tests, start=1):
    command = test.get("command") or []
    if command and os.path.exists(command[0]) and written_anew(command[0]):
        print(number)
' "$before" "$build" | paste -sd, -)
if [ -z "$numbers" ]; then
  echo "test-changed: no test executable was linked anew"
  exit 0
fi
cd "$build"
LC_ALL=C ctest --output-on-failure -j "$test_jobs" --timeout 600 -I "0,0,0,$numbers" ${LABEL:+-L "$LABEL"}
