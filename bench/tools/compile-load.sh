#!/bin/bash
# A load to measure beside that can be made again: the program compiled from its sources (a Debug
# build with clang-16, configured once in BUILD_FOLDER, ccache off so that every object is compiled)
# JOBS at a time (4) at the niceness the tool is started with, pinned to CORES with `taskset`,
# cleaned and compiled again as soon as it ends, until the tool is stopped (by its id: it stops its
# compile with it). As other engineers' builds on the same cores, it takes the cores and writes to
# the disk while the measured program runs.
#
#   bench/tools/compile-load.sh BUILD_FOLDER CORES [JOBS]
#
# e.g. `bench/tools/compile-load.sh /tmp/load 11-14 & load=$!` then, once measured, `kill $load`.
# Remove BUILD_FOLDER afterwards.
set -eu

source=$(dirname "$(realpath "$0")")/../..
build=$1
cores=$2
jobs=${3:-4}
[ -f "$build/build.ninja" ] ||
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
compile=
trap '[ -z "$compile" ] || kill "$compile" 2>/dev/null; exit 0' TERM INT
while true; do
  ninja -C "$build" -t clean >/dev/null
  CCACHE_DISABLE=1 taskset -c "$cores" ninja -C "$build" -j "$jobs" tallowmere >/dev/null 2>&1 &
  compile=$!
  wait "$compile" || true
done
