#!/usr/bin/env bash
# Long, coverage-guided runs of every fuzz target under libFuzzer (clang, ASan and UBSan), each
# for SECONDS (300 by default), FUZZ_JOBS of them at a time (2):
#
#   scripts/fuzz.sh [SECONDS]
#
# Needs clang 19 and its runtime (Debian 12: clang-19 libclang-rt-19-dev); CLANG names another.
# Each target starts from the seeds its CTest run replays; what it finds lands in
# build/fuzz/findings/NAME/ and the script fails. CI replays the seeds with the plain drivers.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
clang=${CLANG:-clang++-19}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER="${clang/++/}" -DCMAKE_CXX_COMPILER="$clang" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link -Wno-deprecated-declarations" -DTALLOWMERE_TESTS=ON \
  -DTALLOWMERE_WERROR=OFF -DTALLOWMERE_SANITIZE=ON -DTALLOWMERE_SERVICE_DOUBLE=ON -DTALLOWMERE_UNITY=ON \
  -DTALLOWMERE_PCH=OFF > /dev/null
mapfile -t targets < <(cmake --build "$build" -- -t targets all | sed -n 's/^\(fuzz_[a-z_]*_libfuzzer\):.*/\1/p' | sort -u)
# The plain drivers too: their CTest command lines say which seeds each target starts from.
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}" "${targets[@]%_libfuzzer}" fuzz_seeds
"$build/fuzz/fuzz_seeds" "$build/fuzz/seeds"

# One line per target: the plain driver CTest runs, then its seed folders and files.
commands=$(cd "$build" && ctest -N -V -R '^fuzz\.' | sed -n 's/.*Test command: //p' | grep -v fuzz_seeds | tr -d '"' |
  sed 's/ --mutations [0-9]*//')
export seconds build LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp:print_suppressions=0"
run_one() {
  local name work
  name=$(basename "$1") && shift
  work="$build/findings/${name#fuzz_}"
  rm -rf "$work" && mkdir -p "$work/corpus"
  local folders=()
  for seed in "$@"; do
    if [ -d "$seed" ]; then folders+=("$seed"); elif [ -f "$seed" ]; then cp "$seed" "$work/corpus/"; fi
  done
  if "$build/fuzz/${name}_libfuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$work/" "$work/corpus" "${folders[@]}" > "$work/log.txt" 2>&1; then
    echo "${name#fuzz_}: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$') runs, nothing found"
    rm -rf "$work"
  else
    echo "${name#fuzz_}: FOUND something, see $work/log.txt"
    return 1
  fi
}
export -f run_one
echo "$commands" | xargs -P "${FUZZ_JOBS:-2}" -L 1 bash -c 'run_one "$@"' _
