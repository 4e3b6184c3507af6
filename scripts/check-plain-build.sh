#!/usr/bin/env bash
# The test build compiles several sources as one unit, with the standard library and GoogleTest
# precompiled; a source that forgot an include still compiles there because another one, or the
# precompiled header, brought it in. This compiles the sources a submission changed each on its
# own, with nothing precompiled and no sanitizers (cheap, and cached), so such a source fails here;
# and each header it changed as a unit of its own, so a header that leans on what its includer
# happened to include first fails too. A source whose change is only its layout is left out.
#
# What a submission changed is what its branch changed since it last took main in (the merge base
# with main); on main itself, what it changed since the commit .ci/landed names, the one main stood
# at when the work now submitted began (the last one CI passed: whoever starts work on main writes
# it there), or its last commit alone when that file names no earlier commit. A stale file only
# makes the check look at more. The sources nobody changed were checked so when they were submitted.
#
#   scripts/check-plain-build.sh            # what this submission changed
#   scripts/check-plain-build.sh HEAD~10    # the files changed since that commit
#   scripts/check-plain-build.sh --all      # every .cpp file (slow when the cache is cold)
set -euo pipefail
cd "$(dirname "$0")/.."

# The commit this submission started from (above).
submission_base() {
  local main head base
  head=$(git rev-parse HEAD)
  for main in main origin/main; do
    if base=$(git merge-base HEAD "$main" 2> /dev/null) && [ "$base" != "$head" ]; then
      echo "$base"
      return
    fi
  done
  local landed
  if [ -s .ci/landed ] && landed=$(git rev-parse --verify --quiet "$(head -n 1 .ci/landed)^{commit}") &&
    [ "$landed" != "$head" ] && git merge-base --is-ancestor "$landed" HEAD; then
    echo "$landed"
    return
  fi
  git rev-parse --verify --quiet HEAD^1 || git rev-list --max-parents=0 HEAD | tail -n 1
}

since=${1:-$(submission_base)}
headers=()
if [ "$since" = --all ]; then
  mapfile -t sources < <(git ls-files '*.cpp')
else
  git rev-parse --verify --quiet "$since^{commit}" > /dev/null || since=$(git rev-list --max-parents=0 HEAD | tail -n 1)
  echo "check-plain-build: the files changed since $(git log -1 --format='%h %s' "$since" | cut -c1-80)"
  # Files changed since then, committed or not, that still exist.
  mapfile -t sources < <(git diff --name-only --diff-filter=d "$since" -- '*.cpp')
  mapfile -t headers < <(git diff --name-only --diff-filter=d "$since" -- '*.hpp')
  # A file whose change is only its layout (the format applied) compiles as it did: left out, so
  # that a formatting commit does not send every source through here.
  if command -v clang-format > /dev/null; then
    changed_in_substance() {
      local file
      for file in "$@"; do
        if git cat-file -e "$since:$file" 2> /dev/null &&
          cmp -s <(git show "$since:$file" | clang-format --assume-filename="$file") <(clang-format "$file"); then
          continue
        fi
        echo "$file"
      done
    }
    mapfile -t sources < <(changed_in_substance "${sources[@]}")
    mapfile -t headers < <(changed_in_substance "${headers[@]}")
  fi
fi
if ((${#sources[@]} + ${#headers[@]} == 0)); then
  echo "check-plain-build: no changed sources or headers"
  exit 0
fi

# Only a Debug configuration builds the tests' sources; its -g is dropped to keep this cheap, and the
# double stays out as in the build this check has always made.
build=build/plain
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG= -DCMAKE_CXX_FLAGS_DEBUG= \
  -DTALLOWMERE_SERVICE_DOUBLE=OFF -DTALLOWMERE_SANITIZE=OFF -DTALLOWMERE_UNITY=OFF -DTALLOWMERE_PCH=OFF > /dev/null

# Each source's object is <layer>/CMakeFiles/<target>.dir/<path below the layer>.o
declare -A object_of folder_object autogen_targets
while read -r object; do
  source=${object%%/CMakeFiles/*}/${object#*.dir/}
  source=${source%.o}
  object_of[$source]=$object
  folder_object[$(dirname "$source")]=$object
done < <(cmake --build "$build" -- -t targets all | sed -n 's/^\([^:]*\.cpp\.o\): .*/\1/p')
objects=()
for source in "${sources[@]}"; do
  if [ -n "${object_of[$source]:-}" ]; then objects+=("${object_of[$source]}"); fi
done
# A header compiles with the flags of its own source, or else of a source beside it; one of a folder
# that nothing here builds (the double's, a release-only part) is left out, as its sources are.
header_objects=()
header_units=()
for header in "${headers[@]}"; do
  object=${object_of[${header%.hpp}.cpp]:-${folder_object[$(dirname "$header")]:-}}
  if [ -n "$object" ]; then
    header_objects+=("$object")
    header_units+=("$header")
  fi
done
if ((${#objects[@]} + ${#header_objects[@]} == 0)); then
  echo "check-plain-build: no changed sources or headers are built"
  exit 0
fi
echo "check-plain-build: compiling ${#objects[@]} sources and ${#header_objects[@]} headers each on its own"
# Each object's own compile command, run by itself: asked of ninja, an object would first wait for
# all that its target waits for (the service's tests wait for the service program, and so for every
# library, which a cold cache would then compile once more). Only a target's moc step comes first,
# for the sources that include its output; it waits for nothing else.
autogen=()
declare -A seen
while read -r name; do autogen_targets[$name]=1; done < <(cmake --build "$build" -- -t targets all | sed -n 's/^\([A-Za-z0-9_-]*_autogen\): phony$/\1/p')
for object in "${objects[@]}" "${header_objects[@]}"; do
  target=${object#*/CMakeFiles/}
  target=${target%%.dir/*}
  if [ -n "${autogen_targets[${target}_autogen]:-}" ] && [ -z "${seen[$target]:-}" ]; then
    autogen+=("${target}_autogen")
    seen[$target]=1
  fi
done
if ((${#autogen[@]})); then cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${autogen[@]}" > /dev/null; fi
source_root=$(pwd)
{
  for object in "${objects[@]}"; do
    mkdir -p "$build/$(dirname "$object")"
    ninja -C "$build" -t commands -s "$object"
  done
  # A header's unit is the one line that includes it, compiled by its source's command with the
  # unit and an object of its own in place of the source's.
  for index in "${!header_units[@]}"; do
    header=${header_units[$index]}
    object=${header_objects[$index]}
    unit=headers/${header%.hpp}.cpp
    mkdir -p "$build/$(dirname "$unit")"
    echo "#include \"$header\"" > "$build/$unit"
    source=${object%%/CMakeFiles/*}/${object#*.dir/}
    source=$source_root/${source%.o}
    ninja -C "$build" -t commands -s "$object" |
      awk -v object="$object" -v unit_object="$unit.o" -v source="$source" -v unit="$source_root/$build/$unit" '
        { n = split($0, words, " "); line = ""
          for (i = 1; i <= n; i++) {
            if (words[i] == object) words[i] = unit_object
            else if (words[i] == object ".d") words[i] = unit_object ".d"
            else if (words[i] == source) words[i] = unit
            line = line (i > 1 ? " " : "") words[i]
          }
          print line }'
  done
} | (cd "$build" && xargs -d '\n' -P "${JOBS:-$(nproc)}" -I{} bash -c '{}')
