#!/bin/sh
# The real program on a generated library, as a person meets it: the first launch, which adopts
# every record, then a relaunch over the unchanged library. For each it prints when the store's
# reconciliation ended (its own log line), the resident memory then and after 30 s idle, and the
# store file's size.
#
#   bench/tools/program-at-scale.sh BUILD_FOLDER WORK_FOLDER RECORDS [recurring|spread]
#
# BUILD_FOLDER is a Release build with the targets tallowmere and library_folders. WORK_FOLDER is
# made and filled (the XDG folders of the runs); remove it afterwards: 10,000 records take about
# 3 GB. Runs offscreen, without a session bus.
set -eu

if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_FOLDER WORK_FOLDER RECORDS [recurring|spread]" >&2
  exit 2
fi
build=$1
work=$2
records=$3
people=${4:-recurring}

mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
store="$XDG_DATA_HOME/tallowmere/record-store.sqlite"

if [ ! -d "$XDG_DATA_HOME/tallowmere/Recordings" ]; then
  started=$(date +%s)
  "$build/bench/library_folders" "$XDG_DATA_HOME/tallowmere" "$records" "$people"
  echo "folders written in $(( $(date +%s) - started )) s"
fi

resident() { awk '/^VmRSS/ { printf "%.0f MB", $2 / 1024 }' "/proc/$1/status"; }

# One run: waits for the reconciliation's line (at most an hour), then 30 s more.
run() {
  label=$1
  log="$work/$label.log"
  started=$(date +%s.%N)
  "$build/app/tallowmere" >"$log" 2>&1 &
  pid=$!
  waited=0
  while ! grep -q 'storage.reconciled' "$log"; do
    if ! kill -0 "$pid" 2>/dev/null || [ $waited -ge 36000 ]; then
      echo "$label: no reconciliation seen; log in $log" >&2
      kill "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  reconciled=$(date +%s.%N)
  at=$(resident "$pid")
  sleep 30
  idle=$(resident "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$label: reconciled after $(awk "BEGIN { printf \"%.1f\", $reconciled - $started }") s; $(grep -o 'storage.reconciled.*' "$log" | head -1)"
  echo "$label: resident $at at the reconciliation, $idle after 30 s idle"
  echo "$label: store $(stat -c %s "$store") bytes"
}

run first
run relaunch
