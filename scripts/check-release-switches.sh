#!/usr/bin/env bash
# Only a test configuration (CMAKE_BUILD_TYPE=Debug, as `make test` and CI pass) builds the tests,
# and with them the switch that lets the tests name their own trusted certificates
# (TALLOWMERE_TEST_BUILD, read as TALLOWMERE_TEST_TRUSTED_CERTIFICATES). Every other configuration,
# the ones a person or a distribution's packaging makes (no build type, None, Release,
# RelWithDebInfo, MinSizeRel), builds no tests, compiles the switch nowhere, does not stop at
# warnings, and refuses to be configured with the tests on. This configures each (no compiling: a
# few seconds each, all at once in folders of their own) and looks at the compile commands, then
# checks that the test configuration still builds the tests and the switch.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=build/release-check
# Each check runs in a subshell of its own, in a folder of its own, and fails that subshell.
failed=0
complain() {
  echo "check-release-switches: $*" >&2
  failed=1
}

check_program_configuration() {
  local label=$1 type=$2 build=$folder/${2:-none}
  rm -rf "$build" "$build-tests"
  if ! cmake -S . -B "$build" -G Ninja "-DCMAKE_BUILD_TYPE=$type" > /dev/null; then
    complain "$label: the configuration fails"
    return
  fi
  local commands="$build/compile_commands.json"
  if [ ! -s "$commands" ]; then
    complain "$label: no compile commands in $build"
    return
  fi
  if grep -q TALLOWMERE_TEST_BUILD "$commands"; then
    complain "$label: the test switch is compiled in:"
    grep -A1 TALLOWMERE_TEST_BUILD "$commands" | grep -o '"file": *"[^"]*"' >&2 || true
  fi
  if grep -q -- '-Werror' "$commands"; then complain "$label: warnings are treated as errors"; fi
  if grep -q '^TALLOWMERE_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then complain "$label: the tests are built"; fi
  if grep -q '"file": *"[^"]*/tests/' "$commands"; then complain "$label: test sources are compiled"; fi
  if cmake -S . -B "$build-tests" -G Ninja "-DCMAKE_BUILD_TYPE=$type" -DTALLOWMERE_TESTS=ON > /dev/null 2>&1; then
    complain "$label: a configuration with the tests on was accepted"
  fi
}

check_test_configuration() {
  local build=$folder/Debug
  rm -rf "$build"
  if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug > /dev/null; then
    complain "Debug: the test configuration fails"
    return
  fi
  if ! grep -q '^TALLOWMERE_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then complain "Debug: the tests are not built"; fi
  if ! grep -q TALLOWMERE_TEST_BUILD "$build/compile_commands.json"; then
    complain "Debug: the whole-program tests' certificate switch is not compiled in"
  fi
}

checks=()
(check_program_configuration "no build type" "" && exit $failed) & checks+=($!)
for type in None Release RelWithDebInfo MinSizeRel; do
  (check_program_configuration "$type" "$type" && exit $failed) & checks+=($!)
done
(check_test_configuration && exit $failed) & checks+=($!)
for check in "${checks[@]}"; do wait "$check" || failed=1; done
rm -rf "$folder"
if ((failed)); then exit 1; fi
echo "check-release-switches: no build type, None, Release, RelWithDebInfo and MinSizeRel read no test setting;" \
  "Debug builds the tests"
