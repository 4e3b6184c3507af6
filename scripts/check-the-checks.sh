#!/usr/bin/env bash
# Each of CI's checks shown to fail on the fault it is there for, planted in a scratch clone of this
# checkout (its scripts as they are in the working tree), so that a check that has stopped seeing
# its fault fails CI instead of passing everything:
#   - the plain-build check finds a name no include declares in a source changed one commit before
#     the last, when the last commit changed only a document;
#   - the release-switch check finds a test switch read by a release build, and a release branch
#     that does not compile;
#   - `make test` keeps the tests on whatever CMAKE_FLAGS says, and its ctest fails where it finds
#     no tests;
#   - the skipped-case report counts a case that skipped itself, with its reason;
#   - the repeat pass fails on an executable that crashes while listing its cases, and on a shard
#     that crashes names the case and the sanitizer's report and keeps the log.
# Takes about a minute (a configuration of the whole tree and one source compiled).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-checks.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
shown() { echo "check-the-checks: $*"; }
complain() {
  echo "check-the-checks: $*" >&2
  failed=1
}

# A fresh clone of HEAD with the working tree's scripts, committed, so each case starts clean.
clone() {
  local into=$scratch/$1
  git clone -q "$root" "$into"
  cp -r "$root/scripts/." "$into/scripts/"
  cp "$root/Makefile" "$into/Makefile"
  cp -r "$root/cmake/." "$into/cmake/"
  git -C "$into" add -A
  git -C "$into" -c user.name=check -c user.email=check@localhost commit -q --allow-empty -m "the checks as they are"
  echo "$into"
}

# Runs a check that must fail, with its output kept; true when it failed and said `expected`.
fails_saying() {
  local label=$1 expected=$2 output
  shift 2
  if output=$("$@" 2>&1); then
    complain "$label: the check passed"
    echo "$output" | tail -n 20 | sed 's/^/    /' >&2
    return
  fi
  if ! grep -q -- "$expected" <<< "$output"; then
    complain "$label: the check failed without saying \"$expected\""
    echo "$output" | tail -n 20 | sed 's/^/    /' >&2
    return
  fi
  shown "$label: fails, saying \"$expected\""
}

plain_build_one_commit_back() {
  local copy
  copy=$(clone plain)
  git -C "$copy" rev-parse HEAD > "$copy/.ci/landed"
  (
    cd "$copy"
    git add .ci/landed
    git -c user.name=check -c user.email=check@localhost commit -q -m "landed"
    echo 'static_assert(sizeof(NameThatNoIncludeDeclares) > 0);' >> platform/App/DebugInstance.cpp
    git -c user.name=check -c user.email=check@localhost commit -q -am "a source that leans on an include it lacks"
    echo >> README.md
    git -c user.name=check -c user.email=check@localhost commit -q -am "a document"
    # As in CI's clean clone of main: the remote's main is this very commit.
    git update-ref refs/remotes/origin/main HEAD
  )
  fails_saying "plain build, a missing declaration one commit back" NameThatNoIncludeDeclares \
    env JOBS=2 bash "$copy/scripts/check-plain-build.sh"
}

release_switches() {
  local copy
  copy=$(clone switches)
  sed -i 's/^#ifdef TALLOWMERE_TEST_BUILD$/#if 1/' "$copy/platform/App/TransportTrust.cpp"
  fails_saying "release switches, a guard made #if 1" "reads TALLOWMERE_TEST_TRUSTED_CERTIFICATES" \
    bash "$copy/scripts/check-release-switches.sh"
  git -C "$copy" checkout -q platform/App/TransportTrust.cpp
  sed -i 's/^\(  return std::nullopt;\)$/\1 NameOnlyTheReleaseBranchUses;/' "$copy/platform/App/DebugInstance.cpp"
  fails_saying "release switches, a release branch that does not compile" "release branches do not compile" \
    bash "$copy/scripts/check-release-switches.sh"
}

tests_always_on_and_found() {
  local copy line
  copy=$(clone tests)
  line=$(make -s -n -C "$copy" test CMAKE_FLAGS=-DTALLOWMERE_TESTS=OFF 2> /dev/null | grep -m1 'cmake -S')
  if [[ $line != *"-DTALLOWMERE_TESTS=OFF"*"-DTALLOWMERE_TESTS=ON"* ]]; then
    complain "make test: CMAKE_FLAGS=-DTALLOWMERE_TESTS=OFF is not overruled: $line"
  else
    shown "make test: the tests stay on whatever CMAKE_FLAGS says"
  fi
  # What a build folder with the tests off holds for ctest: a test file that adds none.
  mkdir -p "$copy/build/none"
  echo '# no tests' > "$copy/build/none/CTestTestfile.cmake"
  line=$(make -s -n -C "$copy" test 2> /dev/null | grep -m1 -o 'ctest [^;]*')
  fails_saying "make test's ctest, a folder with no tests" "No tests were found" \
    bash -c "cd '$copy/build/none' && $line"
}

skipped_cases_are_told() {
  local reports=$scratch/reports output
  mkdir -p "$reports"
  cat > "$reports/one.shard0.xml" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="2">
  <testsuite name="Page" tests="2">
    <testcase name="OpensInABrowser" status="run" result="skipped" classname="Page">
      <skipped message="page.cpp:455&#x0A;Skipped&#x0A;no Chromium to open the page in&#x0A;"><![CDATA[]]></skipped>
    </testcase>
    <testcase name="Reads" status="run" result="completed" classname="Page" />
  </testsuite>
</testsuites>
XML
  output=$(python3 "$root/scripts/skipped-tests.py" "$reports")
  if grep -q "1 of 2 cases skipped themselves" <<< "$output" && grep -q "no Chromium to open the page in" <<< "$output"; then
    shown "skipped cases: counted and told with their reason"
  else
    complain "skipped cases: not told: $output"
  fi
}

repeat_pass_failures() {
  local build=$scratch/repeat
  mkdir -p "$build/base" "$build/platform"
  : > "$build/CMakeCache.txt"
  # An executable that crashes while its cases register.
  cat > "$build/base/base_tests" << 'SH'
#!/usr/bin/env bash
if [ "${1:-}" = --gtest_list_tests ]; then echo "Listing."; echo "  WaitsForIt"; kill -SEGV $$; fi
SH
  # One whose case crashes under the sanitizer: its report first, the legend last.
  cat > "$build/platform/platform_tests" << 'SH'
#!/usr/bin/env bash
if [ "${1:-}" = --gtest_list_tests ]; then printf 'Engine.\n  QuitWhileAThreadWaits\n'; exit 0; fi
echo "[ RUN      ] Engine.QuitWhileAThreadWaits"
echo "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1"
echo "    #0 0x1 in Engine::pass() Engine.cpp:83"
for i in $(seq 40); do echo "  Shadow byte legend line $i"; done
exit 1
SH
  chmod +x "$build/base/base_tests" "$build/platform/platform_tests"
  local output
  output=$(BUILD=$build LOAD=0 bash "$root/scripts/repeat-tests.sh" 1 2>&1) && complain "repeat pass: passed over a crash"
  if grep -q "FAILED base_tests: exited with status" <<< "$output"; then
    shown "repeat pass: an executable that crashes while listing fails it"
  else
    complain "repeat pass: a crash while listing was not a failure: $(tail -n 5 <<< "$output")"
  fi
  if grep -q "in Engine.QuitWhileAThreadWaits" <<< "$output" && grep -q "heap-use-after-free" <<< "$output" &&
    [ -s "$build/repeat-logs/platform_tests.0.log" ]; then
    shown "repeat pass: a crashed shard names its case and the sanitizer's report, and keeps its log"
  else
    complain "repeat pass: a crashed shard does not say why: $(tail -n 8 <<< "$output")"
  fi
}

plain_build_one_commit_back
release_switches
tests_always_on_and_found
skipped_cases_are_told
repeat_pass_failures
exit $failed
