#!/bin/bash
# The peak memory of first launches of the real program over a whole library, with and without a
# scan asked while the launch's first reconciliation still writes: each launch starts with no store
# beside LIBRARY (a `library_folders` data folder holding Recordings/), in a mount table of its own
# (`unshare -m`), and, for an early one, a small tmpfs is mounted into that table EARLY seconds in
# (default 3): the program takes the mount table's change as a volume mounted and asks for a scan,
# as it does when a disk is plugged in. The machine's own mount table is left as it is.
#
#   bench/tools/program-early-scan.sh BUILD_FOLDER WORK_FOLDER LIBRARY [RUNS] [KINDS]
#
# BUILD_FOLDER is a Release build with the target tallowmere. RUNS defaults to 3, KINDS to
# "early none", taken in turns in one loop. Every launch is pinned to the cores CORES names
# (default 0-2). WORK_FOLDER keeps the settings agreed to once. Prints a line a launch: its scans
# (their triggers and reasons) and reconciliations, the peak resident memory (VmHWM, MiB and MB of
# 1,000,000 bytes) once the first reconciliation is logged and once the store is packed (after
# every reconciliation), and the load; then min / median / max of each kind. SAMPLES=1 keeps, for each launch, the resident memory
# sampled every 0.2 s beside the log lines (rss-KIND-N.txt in WORK_FOLDER).
set -eu

build=$(realpath "$1")
mkdir -p "$2"
folder=$(realpath "$2")
library=$(realpath "$3")
runs=${4:-3}
kinds=${5:-early none}
early=${EARLY:-3}
cores=${CORES:-0-2}
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/tallowmere-program-early-scan-XXXXXX)
. "$tools/program-desktop.sh"
startDesktop 1920x1080

agreeOnce "$folder" "$build/app/tallowmere"

packedIn() { grep -q 'storage.store_packed' "$1/program.log"; }
reconciledIn() { grep -q 'storage.reconciled' "$1/program.log"; }
mib() { awk '/^VmHWM/ { printf "%.0f MiB (%.0f MB)", $2 / 1024, $2 * 1024 / 1e6 }' "/proc/$1/status" 2>/dev/null; }
peakKiB() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# Every 0.2 s: seconds since the start, resident KiB, and the log lines that came since.
sampleMemory() {
  local pid=$1 log=$2 into=$3 started=$4 lines=0
  while [ -d "/proc/$pid" ]; do
    local now rss count
    now=$(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $started }")
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || break
    count=$(wc -l <"$log")
    echo "$now $rss $(sed -n "$((lines + 1)),${count}p" "$log" | grep -oE 'storage\.[a-z_]+( [a-z_-]+=[^ ]+)*' |
      grep -E 'scanned|reconciled|scan_asked|words_written|index_merged|store_packed' | tr '\n' '|')" >>"$into"
    lines=$count
    sleep 0.2
  done
}

launch() {  # launch KIND N: sets `line` and `hwmPacked` (KiB)
  local kind=$1 n=$2
  run=$work/run
  rm -rf "$run"
  cp -a "$agreed" "$run"
  mkdir -p "$run/data/tallowmere/Recordings" "$run/mount"
  for record in "$library"/Recordings/*; do cp -al "$record" "$run/data/tallowmere/Recordings/"; done
  local started
  started=$(date +%s.%N)
  XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
    unshare -m --propagation private taskset -c "$cores" "$build/app/tallowmere" >"$run/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  rm -f "$work/rss"
  sampleMemory "$pid" "$run/program.log" "$work/rss" "$started" &
  pids+=($!)
  if [ "$kind" = early ]; then
    sleep "$early"
    # The program itself, once unshare has become it, in the mount table unshare made.
    nsenter -t "$pid" -m mount -t tmpfs -o size=1m tallowmere-bench "$run/mount"
  fi
  waitFor 3600 reconciledIn "$run" || fail "the first launch never reconciled"
  local listedLine
  listedLine=$(mib "$pid")
  # The store is packed after every reconciliation asked meanwhile, the early scan's too.
  waitFor 3600 packedIn "$run" || fail "the store was never packed"
  hwmPacked=$(peakKiB "$pid")
  local log=$run/program.log scans asked reconciled
  scans=$(grep -oE 'storage\.scanned .*' "$log" | grep -oE '(trigger|read|unread)=[^ ]+' | paste -sd' ')
  asked=$(grep -oE 'storage\.scan_asked .*' "$log" | grep -oE '(reason|after_run)=[^ ]+' | paste -sd' ')
  reconciled=$(grep -oE 'storage\.reconciled .*' "$log" | grep -oE '(adopted|refreshed|ms)=[0-9]+' | paste -sd' ')
  line="$kind $n: scans $scans | asked $asked | reconciled $reconciled | peak when first reconciled $listedLine,"
  line+=" when packed $(mib "$pid"); load $(cut -d' ' -f1-3 /proc/loadavg)"
  kill -INT "$pid"
  wait "$pid" 2>/dev/null || true
  [ "${SAMPLES:-0}" = 1 ] && cp "$work/rss" "$folder/rss-$kind-$n.txt"
  return 0
}
summary() { sort -n | awk '{ v[NR] = $1 } END { printf "%.0f / %.0f / %.0f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
declare -A peaks
for n in $(seq "$runs"); do
  for kind in $kinds; do
    launch "$kind" "$n"
    echo "$line"
    peaks[$kind]+="$hwmPacked "
  done
done
for kind in $kinds; do
  # shellcheck disable=SC2086
  echo "$kind: peak $(printf '%s\n' ${peaks[$kind]} | awk '{ print $1 / 1024 }' | summary) MiB," \
    "$(printf '%s\n' ${peaks[$kind]} | awk '{ print $1 * 1024 / 1e6 }' | summary) MB (min / median / max)"
done
