#!/usr/bin/env bash
# A release build reads no test setting: it builds no tests, so the switch that lets the tests name
# their own trusted certificates (TALLOWMERE_TEST_BUILD) is not compiled in, and its warnings do not
# stop the build. This configures a release build folder (no compiling: a few seconds) and looks at
# the compile commands; a release configuration that asks for the tests must be refused.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release-check
rm -rf "$build" "$build-tests"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
commands="$build/compile_commands.json"
if [ ! -s "$commands" ]; then
  echo "check-release-switches: no compile commands in $build" >&2
  exit 1
fi
failed=0
if grep -q TALLOWMERE_TEST_BUILD "$commands"; then
  echo "check-release-switches: a release build compiles the test switch in:" >&2
  grep -A1 TALLOWMERE_TEST_BUILD "$commands" | grep -o '"file": *"[^"]*"' >&2 || true
  failed=1
fi
if grep -q -- '-Werror' "$commands"; then
  echo "check-release-switches: a release build treats warnings as errors" >&2
  failed=1
fi
if grep -q '^TALLOWMERE_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "check-release-switches: a release build builds the tests" >&2
  failed=1
fi
if cmake -S . -B "$build-tests" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=ON > /dev/null 2>&1; then
  echo "check-release-switches: a release configuration with the tests on was accepted" >&2
  failed=1
fi
rm -rf "$build" "$build-tests"
if ((failed)); then exit 1; fi
echo "check-release-switches: the release build reads no test setting"
