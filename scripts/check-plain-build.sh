#!/usr/bin/env bash
# The test build compiles several sources as one unit, with the standard library and GoogleTest
# precompiled; a source that forgot an include still compiles there because another one, or the
# precompiled header, brought it in. This compiles the recently changed sources each on its own,
# with nothing precompiled and no sanitizers (cheap, and cached), so such a source fails here. A
# source whose change is only its layout is left out.
#
#   scripts/check-plain-build.sh            # the .cpp files changed in the last 10 commits
#   scripts/check-plain-build.sh main       # the .cpp files changed since main
#   scripts/check-plain-build.sh --all      # every .cpp file (slow when the cache is cold)
set -euo pipefail
cd "$(dirname "$0")/.."

since=${1:-HEAD~10}
if [ "$since" = --all ]; then
  mapfile -t sources < <(git ls-files '*.cpp')
else
  git rev-parse --verify --quiet "$since^{commit}" > /dev/null || since=$(git rev-list --max-parents=0 HEAD | tail -n 1)
  # Files changed since then, committed or not, that still exist.
  mapfile -t sources < <(git diff --name-only --diff-filter=d "$since" -- '*.cpp')
  # A source whose change is only its layout (the format applied) compiles as it did: left out, so
  # that a formatting commit does not send every source through here.
  if command -v clang-format > /dev/null; then
    changed=()
    for source in "${sources[@]}"; do
      if git cat-file -e "$since:$source" 2> /dev/null &&
        cmp -s <(git show "$since:$source" | clang-format --assume-filename="$source") <(clang-format "$source"); then
        continue
      fi
      changed+=("$source")
    done
    sources=("${changed[@]}")
  fi
fi
if ((${#sources[@]} == 0)); then
  echo "check-plain-build: no changed sources"
  exit 0
fi

# Only a Debug configuration builds the tests' sources; its -g is dropped to keep this cheap, and the
# double stays out as in the build this check has always made.
build=build/plain
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG= -DCMAKE_CXX_FLAGS_DEBUG= \
  -DTALLOWMERE_SERVICE_DOUBLE=OFF -DTALLOWMERE_SANITIZE=OFF -DTALLOWMERE_UNITY=OFF -DTALLOWMERE_PCH=OFF > /dev/null

# Each source's object is <layer>/CMakeFiles/<target>.dir/<path below the layer>.o
declare -A wanted autogen_targets
for source in "${sources[@]}"; do wanted[$source]=1; done
objects=()
while read -r object; do
  source=${object%%/CMakeFiles/*}/${object#*.dir/}
  source=${source%.o}
  if [ -n "${wanted[$source]:-}" ]; then objects+=("$object"); fi
done < <(cmake --build "$build" -- -t targets all | sed -n 's/^\([^:]*\.cpp\.o\): .*/\1/p')
if ((${#objects[@]} == 0)); then
  echo "check-plain-build: no changed sources are built"
  exit 0
fi
echo "check-plain-build: compiling ${#objects[@]} sources each on its own"
# Each object's own compile command, run by itself: asked of ninja, an object would first wait for
# all that its target waits for (the service's tests wait for the service program, and so for every
# library, which a cold cache would then compile once more). Only a target's moc step comes first,
# for the sources that include its output; it waits for nothing else.
autogen=()
declare -A seen
while read -r name; do autogen_targets[$name]=1; done < <(cmake --build "$build" -- -t targets all | sed -n 's/^\([A-Za-z0-9_-]*_autogen\): phony$/\1/p')
for object in "${objects[@]}"; do
  target=${object#*/CMakeFiles/}
  target=${target%%.dir/*}
  if [ -n "${autogen_targets[${target}_autogen]:-}" ] && [ -z "${seen[$target]:-}" ]; then
    autogen+=("${target}_autogen")
    seen[$target]=1
  fi
done
if ((${#autogen[@]})); then cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${autogen[@]}" > /dev/null; fi
for object in "${objects[@]}"; do
  mkdir -p "$build/$(dirname "$object")"
  ninja -C "$build" -t commands -s "$object"
done | (cd "$build" && xargs -d '\n' -P "${JOBS:-$(nproc)}" -I{} bash -c '{}')
