#!/bin/sh
# The real program on a generated library, as a person meets it: the first launch, which adopts
# every record, then a relaunch over the unchanged library. For each it prints when the store's
# reconciliation ended (its own log line), the resident memory then and after 30 s idle, and the
# store file's size. Where Xvfb and xdotool are installed, three more relaunches run on a virtual
# display and print when the library window became visible, beside when the launch scan and the
# reconciliation ended (their own log lines, in seconds from the start).
#
#   bench/tools/program-at-scale.sh BUILD_FOLDER WORK_FOLDER RECORDS [recurring|spread] [plain|realistic]
#
# BUILD_FOLDER is a Release build with the targets tallowmere and library_folders. WORK_FOLDER is
# made and filled (the XDG folders of the runs); remove it afterwards: 10,000 records take about
# 3 GB. The words of the transcripts: the generators' 24 (plain, the default) or a realistic
# vocabulary (see tools/LibraryFolders.cpp). Runs offscreen, without a session bus.
set -eu

if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_FOLDER WORK_FOLDER RECORDS [recurring|spread] [plain|realistic]" >&2
  exit 2
fi
# Absolute paths: the XDG folders must be absolute, and relative ones are ignored.
build=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
records=$3
people=${4:-recurring}
words=${5:-plain}

mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
store="$XDG_DATA_HOME/tallowmere/record-store.sqlite"

if [ ! -d "$XDG_DATA_HOME/tallowmere/Recordings" ]; then
  started=$(date +%s)
  "$build/bench/library_folders" "$XDG_DATA_HOME/tallowmere" "$records" "$people" "$words"
  echo "folders written in $(( $(date +%s) - started )) s"
fi

resident() { awk '/^VmRSS/ { printf "%.0f MiB", $2 / 1024 }' "/proc/$1/status"; }
# The most it was resident at any moment so far (the kernel's high-water mark).
peak() { awk '/^VmHWM/ { printf "%.0f MiB", $2 / 1024 }' "/proc/$1/status"; }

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
  highest=$(peak "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$label: reconciled after $(awk "BEGIN { printf \"%.1f\", $reconciled - $started }") s; $(grep -o 'storage.reconciled.*' "$log" | head -1)"
  echo "$label: resident $at at the reconciliation, $idle after 30 s idle, at most $highest"
  echo "$label: store $(stat -c %s "$store") bytes"
}

# One relaunch on a virtual display: the seconds until the library window ("Library") is mapped.
shown() {
  label=$1
  log="$work/$label.log"
  display=:$(( 90 + $$ % 9 ))
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  server=$!
  waited=0
  until DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1; do
    sleep 0.05
    waited=$((waited + 1))
    if [ $waited -ge 200 ]; then echo "$label: Xvfb did not start" >&2; kill "$server"; return 1; fi
  done
  started=$(date +%s.%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/app/tallowmere" >"$log" 2>&1 &
  pid=$!
  until DISPLAY=$display xdotool search --onlyvisible --pid "$pid" --name '^Library$' >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "$label: the program ended; log in $log" >&2; break; fi
    sleep 0.02
  done
  window=$(date +%s.%N)
  waited=0
  while ! grep -q 'storage.reconciled' "$log" && [ $waited -lt 600 ]; do sleep 0.1; waited=$((waited + 1)); done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  kill "$server"
  wait "$server" 2>/dev/null || true
  echo "$label: library window shown after $(awk "BEGIN { printf \"%.2f\", $window - $started }") s;" \
    "$(grep -o 'storage.scanned.*' "$log" | head -2 | tr '\n' ' ')"
}

run first
run relaunch
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  for n in 1 2 3; do shown "window$n"; done
fi
