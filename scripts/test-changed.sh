#!/usr/bin/env bash
# Builds the test build and runs the tests that may run code written since the tests last passed
# here (below): after a change to one file of an area of core, the tests of that area and of the
# areas, layers and programs that link it and call into what changed, and nothing else. A test
# executable links only the areas it uses (cmake/CoreAreas.cmake), so a change to an area high up
# reruns little and one low down reruns much of the suite.
#
#   scripts/test-changed.sh                          # build/test, every target
#   scripts/test-changed.sh core_tests               # only these targets (core's tests here)
#   BUILD=build/x JOBS=2 TEST_JOBS=4 scripts/test-changed.sh
#   LABEL=core scripts/test-changed.sh core_tests     # and of those, only the tests of core's areas
#
# The sources the branch changed (since it last took main in, committed or not), and those that
# include a header it changed, are compiled each on its own beside its unity batch
# (TALLOWMERE_UNITY_ALONE, cmake/Unity.cmake), so that the next change to one of them compiles that
# file rather than its whole batch; the first change to a file compiles its batch once more without
# it. ALONE=0 leaves the batches as they are.
#
# Prints the tests it runs and ctest's summary; exits as ctest does (0 when no test is due).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD:-build/test}")
jobs=${JOBS:-3}
test_jobs=${TEST_JOBS:-4}
# Written when the chosen tests have all passed: the time their build ended. A folder without one
# counts from the start of this run.
passed="$build/test-changed.passed"
started=$(mktemp)
built=$(mktemp -u "$build/test-changed.XXXXXX")
trap 'rm -f "$started" "$built"' EXIT

# The sources this branch changed since it last took main in, or that include a header it changed,
# and those not committed yet; on main itself, those not committed yet. More than this many and the
# batches stay as they are: compiled one by one, a large change would cost more than its batches.
alone_at_most=24
changed_sources() {
  local base files header
  base=$(git merge-base HEAD main 2> /dev/null || git rev-parse HEAD)
  files=$({ git diff --name-only --diff-filter=d "$base"; git ls-files --others --exclude-standard; } | sort -u)
  grep '\.cpp$' <<< "$files" || true
  for header in $(grep '\.hpp$' <<< "$files"); do
    git grep -l -F "#include \"$header\"" -- '*.cpp' || true
  done
}
cached_setting() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
if [ "${ALONE:-1}" = 1 ] && [ "$(cached_setting TALLOWMERE_UNITY)" = ON ]; then
  mapfile -t sources < <(changed_sources | sort -u)
  if ((${#sources[@]} > alone_at_most)); then
    sources=()
  fi
  wanted=$(IFS=';'; echo "${sources[*]}")
  if [ "$wanted" != "$(cached_setting TALLOWMERE_UNITY_ALONE)" ]; then
    echo "test-changed: compiled on their own: ${wanted:-none}"
    cmake -S . -B "$build" "-DTALLOWMERE_UNITY_ALONE=$wanted" > /dev/null
  fi
fi

if (($#)); then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
touch "$built"

# The number of each test that may run code written since the tests last passed here (in a folder
# without such a pass, since this run began); ctest numbers tests from 1. A test is due when its
# program was written anew, or when it loads a library of the build written anew and the program or
# another library it loads calls into what changed there: a symbol defined in an object compiled
# anew, or in an object of that library that calls one, and so on. A change that runs code as its
# library loads (a static initialiser), or a library written anew without an object compiled anew,
# makes every test that loads it due. Weak symbols (inline functions and templates of headers) are
# not followed: a header's change compiles everything that includes it, the test programs too.
numbers=$(python3 - "$passed" "$build" "$started" <<'CHOOSE' | sort -n | paste -sd, -
import concurrent.futures, json, os, re, subprocess, sys
passed, build, started = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
mark = os.stat(passed if os.path.exists(passed) else started).st_mtime
tests = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                                  check=True).stdout)["tests"]
pool = concurrent.futures.ThreadPoolExecutor(8)
inner = concurrent.futures.ThreadPoolExecutor(8)

def ours(path):
    return os.path.realpath(path).startswith(build + "/")

def anew(path):
    return os.stat(path).st_mtime >= mark

def symbols(path, dynamic):
    """The strong symbols the file defines and those it leaves to others."""
    listed = subprocess.run(["nm", "-D" if dynamic else "-g", path], capture_output=True, text=True).stdout
    defined, wanted = set(), set()
    for line in listed.splitlines():
        fields = line.split()
        if len(fields) >= 2:
            kind, name = fields[-2], fields[-1].split("@")[0]
            if kind == "U":
                wanted.add(name)
            elif kind in "TDBRi":
                defined.add(name)
    return defined, wanted

def loaded(program):
    """The program and the build's libraries it loads."""
    traced = subprocess.run([program], env={"LD_TRACE_LOADED_OBJECTS": "1"}, capture_output=True, text=True)
    return [program] + [os.path.realpath(path) for path in re.findall(r"=> (/\S+)", traced.stdout) if ours(path)]

def reach(library):
    """What of a library written anew may run changed code: every symbol it defines in an object
    compiled anew, or in one that calls such a symbol, and so on; None when any code that loads it
    may (a changed object that runs code as the library loads, or a library written anew whose
    objects are not)."""
    query = subprocess.run(["ninja", "-t", "query", os.path.relpath(library, build)], cwd=build,
                           capture_output=True, text=True).stdout
    inputs = re.search(r"input: \S+\n((?:    [^|\n]\S*\n)*)", query)
    objects = [os.path.join(build, line.strip()) for line in (inputs.group(1) if inputs else "").splitlines()
               if line.strip().endswith(".o")]
    changed = [o for o in objects if anew(o)]
    if not changed:
        return None
    listed = dict(zip(objects, inner.map(lambda o: symbols(o, False), objects)))
    for o in changed:
        if "_GLOBAL__sub_I_" in subprocess.run(["nm", o], capture_output=True, text=True).stdout:
            return None
    reached = set().union(*(listed[o][0] for o in changed))
    left = [o for o in objects if o not in changed]
    grew = True
    while grew:
        grew = False
        for o in list(left):
            if listed[o][1] & reached:
                reached |= listed[o][0]
                left.remove(o)
                grew = True
    return reached

programs = {}
for number, test in enumerate(tests, start=1):
    command = test.get("command") or []
    # cmake and the like are not the build's: a test they run is never chosen.
    if command and os.path.exists(command[0]) and ours(command[0]):
        programs.setdefault(os.path.realpath(command[0]), []).append(number)
closures = dict(zip(programs, pool.map(loaded, programs)))
files = {f for closure in closures.values() for f in closure}
libraries = [f for f in files if anew(f) and f.endswith(".so")]
reaches = dict(zip(libraries, pool.map(reach, libraries)))
wants = dict(zip(files, pool.map(lambda f: symbols(f, True)[1], files)))

def due(program):
    closure = closures[program]
    if anew(program):
        return True
    for library in closure:
        if library in reaches:
            if reaches[library] is None or any(wants[f] & reaches[library] for f in closure if f != library):
                return True
    return False

for program, numbers in programs.items():
    if due(program):
        print("\n".join(map(str, numbers)))
CHOOSE
)
if [ -n "$numbers" ]; then
  (cd "$build" && LC_ALL=C ctest --output-on-failure -j "$test_jobs" --timeout 600 -I "0,0,0,$numbers" ${LABEL:+-L "$LABEL"})
else
  echo "test-changed: no test may run code written since the tests last passed"
fi
# Tests left out by LABEL have not passed: they stay due.
if [ -z "${LABEL:-}" ]; then
  mv "$built" "$passed"
fi
