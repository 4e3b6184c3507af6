#!/bin/bash
# The launch of the real program on a data folder copied elsewhere, as a person meets it after
# copying their data folder to another disk or computer (cp -a): every record folder has new file
# identities and a new path, and the same documents. For each run, a first launch adopts the first
# COUNT records of the library into a new store and packs it; the data folder, store included, is
# copied with `cp -a`, and the program is started on the copy. Printed: the seconds from that start
# to its "storage.reconciled" line, the line itself, and the peak memory (VmHWM, MB of 1,000,000
# bytes) then and five seconds later.
#
#   bench/tools/program-copied-relaunch.sh BUILD_FOLDER WORK_FOLDER [COUNT] [RUNS]
#
# BUILD_FOLDER is a Release build with the target tallowmere. WORK_FOLDER holds the library and the
# agreed settings of bench/tools/program-first-launch.sh (run it first, or let this make the
# library); COUNT defaults to 10000, RUNS to 3; the program runs pinned to CORES (default 0-2).
# Each run's two data folders are removed after it (10,000 records: 2.3 GB each).
set -eu

build=$(realpath "$1")
folder=$(realpath "$2")
count=${3:-10000}
runs=${4:-3}
cores=${CORES:-0-2}
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d "$folder/copied-relaunch-XXXXXX")
. "$tools/program-desktop.sh"
startDesktop 1920x1080

library=$(ls -d "$folder"/library-* 2>/dev/null | head -1)
[ -n "$library" ] && [ -d "$library/data/Recordings" ] || {
  library=$folder/library-$count
  "$build/bench/library_folders" "$library/data" "$count" recurring realistic --screenshots-every 10
}
agreeOnce "$folder" "$build/app/tallowmere"

reconciledIn() { grep -q 'storage.reconciled' "$1/program.log"; }
packedIn() { grep -q 'storage.store_packed' "$1/program.log"; }
peakOf() { awk '/^VmHWM/ { printf "%.0f", $2 * 1024 / 1e6 }' "/proc/$1/status"; }

# Starts the program over RUN's folders, pinned to the cores; sets `pid` and `started`.
launch() {
  run=$1
  started=$(date +%s.%N)
  XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
    taskset -c "$cores" "$build/app/tallowmere" >"$run/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
end() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

for n in $(seq "$runs"); do
  first=$work/first
  copy=$work/copy
  rm -rf "$first" "$copy"
  mkdir -p "$first/data/tallowmere/Recordings" "$first/cache" "$first/runtime"
  chmod 700 "$first/runtime"
  cp -a "$agreed/config" "$first/config"
  ls "$library/data/Recordings" | sort | head -n "$count" | while read -r name; do
    cp -al "$library/data/Recordings/$name" "$first/data/tallowmere/Recordings/$name"
  done
  launch "$first"
  waitFor 3600 reconciledIn "$first" || fail "the first launch never reconciled"
  waitFor 3600 packedIn "$first" || fail "the first launch never packed its store"
  end

  # A copy of everything, store and settings included: new identities, times kept. COPY=0
  # launches again on the same folder instead, the launch a copied one is compared with.
  if [ "${COPY:-1}" = 1 ]; then
    cp -a "$first" "$copy"
    rm -rf "$first"
    sync
  else
    copy=$first
  fi
  launch "$copy"
  waitFor 3600 reconciledIn "$copy" || fail "the launch on the copy never reconciled"
  ended=$(date +%s.%N)
  peak=$(peakOf "$pid")
  sleep 5
  echo "run $n, $count records (load $(cut -d' ' -f1-3 /proc/loadavg)): reconciled in" \
    "$(awk "BEGIN { printf \"%.2f\", $ended - $started }") s, peak memory $peak MB then, $(peakOf "$pid") MB 5 s later;" \
    "$(grep -o 'storage.reconciled.*' "$copy/program.log" | head -1)"
  end
  rm -rf "$copy"
done
