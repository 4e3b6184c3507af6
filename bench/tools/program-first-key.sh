#!/bin/bash
# Keys typed into the library window's search field of the real program, as a person meets them: a
# generated library of RECORDS realistic records, every tenth with two screenshots (made once in
# DATA_FOLDER by library_folders and a first launch that adopts them), then RUNS launches, each on a
# private desktop (see program-desktop.sh): the window shown, the launch's reconciliation ended, the
# search field clicked, then TEXT typed a key at a time by `key_to_paint`, which prints for each key
# the milliseconds from the key sent to the first painting of its answer (the window as it shows
# once the key has settled) and to the window's last damage, and after the keys the launch's peak
# memory. The first key of each run is the first key after a launch.
# DURING=packing types the keys during first launches instead (see below), and SYNCS=1 with it
# prints the program's slow disk syncs. SCROLL=NOTCHES scrolls the records list after the keys (see
# scrollList), SCROLLS times after a relaunch.
#
#   bench/tools/program-first-key.sh BUILD_FOLDER DATA_FOLDER RECORDS [TEXT] [RUNS]
#
# BUILD_FOLDER is a Release build with the targets tallowmere, library_folders and key_to_paint.
# TEXT defaults to "budget review" (a word every record says, then another); RUNS to 3. DATA_FOLDER
# is kept for the next measurement (10,000 records take about 3 GB): remove it afterwards.
set -eu

build=$(realpath "$1")
mkdir -p "$2"
data=$(realpath "$2")
records=$3
text=${4:-budget review}
runs=${5:-3}
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/tallowmere-program-first-key-XXXXXX)
. "$tools/program-desktop.sh"
startDesktop 1920x1080

reconciledIn() { grep -q 'storage.reconciled' "$1/program.log"; }
packedIn() { grep -q 'storage.store_packed' "$1/program.log"; }

# The first launch agrees to the terms and adopts every record, then writes the rows it listed the
# library without and merges its full-text tables, and packs the file (up to an hour): the keys are
# timed against the store as every later launch finds it.
[ -d "$data/data/tallowmere/Recordings" ] ||
  "$build/bench/library_folders" "$data/data/tallowmere" "$records" recurring realistic --screenshots-every 10
if [ ! -f "$data/data/tallowmere/record-store.sqlite" ]; then
  startProgram "$build/app/tallowmere" "$data"
  waitFor 3600 reconciledIn "$data" || fail "the first launch never reconciled"
  waitFor 3600 packedIn "$data" || fail "the first launch never packed its store"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
fi

# The search field of the program PID's library window clicked; sets `library`.
clickSearchField() {
  library=$(window "$1" Library)
  xdotool windowfocus --sync "$library"
  # The search field sits above the records list, left of the window's middle.
  xdotool mousemove --window "$library" "${FIELD_X:-300}" "${FIELD_Y:-68}" click 1
  sleep 1
}

# Where a first launch is after its listing, by its log and files: writing the rows the listing
# went without, merging its full-text tables, packing the file, or packed.
phaseOf() {
  if packedIn "$1"; then echo packed
  elif [ -e "$1/data/tallowmere/record-store.packing.sqlite" ]; then echo packing
  elif grep -q 'storage.index_merged' "$1/program.log"; then echo "merged, not yet packing"
  elif grep -q 'storage.words_written' "$1/program.log"; then echo merging
  else echo "writing the rows"
  fi
}

# The records list of the library window LIBRARY scrolled by `key_to_paint --scroll` (SCROLL
# notches, a wheel spun quickly), the pointer over the list's middle (LIST_X, LIST_Y) meanwhile;
# the keyboard's focus stays in the search field. WHILE says where the store is (`phaseOf`).
scrollList() {
  [ "${SCROLL:-0}" -gt 0 ] || return 0
  echo "  scrolling while ${2:-$(phaseOf "$run")} (load $(cut -d' ' -f1 /proc/loadavg)):"
  xdotool mousemove --window "$1" "${LIST_X:-300}" "${LIST_Y:-500}"
  # SHOT=1 keeps what the display shows as the scrolling begins, to check where the pointer is.
  if [ "${SHOT:-0}" = 1 ]; then ffmpeg -y -loglevel quiet -f x11grab -i "$DISPLAY" -frames:v 1 "$data/scroll.png" || true; fi
  "$build/bench/key_to_paint" "$1" --scroll "$SCROLL"
  xdotool mousemove --window "$1" "${FIELD_X:-300}" "${FIELD_Y:-68}"
}

# The window's thread of process PID (its id is the process's) sampled by perf into FILE until
# interrupted, PERF_HZ times a second (2999), stamped by the monotonic clock to line its samples up
# with the slow frames the scrolls print, stacks as PERF_CALLS says. Run in the background, it is
# perf itself, so that interrupting it ends the record.
sampleWindowThread() {
  exec perf record -q -F "${PERF_HZ:-2999}" ${PERF_CALLS--g} -k CLOCK_MONOTONIC --tid "$1" -o "$2" >/dev/null 2>&1
}

# The syncs of process PID in perf's record FILE (see SYNCS=1): how many, the slowest, and each one
# over SYNC_MS milliseconds with its thread and its start on the monotonic clock.
printSyncs() {
  perf script -i "$1" --pid "$2" -F tid,time,event 2>/dev/null | awk -v over="${SYNC_MS:-20}" '
    { tid = $1; time = $2 + 0 }
    /sys_enter_f/ { began[tid] = time; next }
    /sys_exit_f/ && (tid in began) {
      ms = (time - began[tid]) * 1000; count++; if (ms > slowest) slowest = ms
      if (ms > over) { long++; lines = lines sprintf("    %.1f ms from %.6f s, thread %s\n", ms, began[tid], tid) }
      delete began[tid]
    }
    END { printf "  the program synced %d times, %d over %d ms, the slowest %.1f ms:\n%s", count, long, over, slowest, lines }'
}

# DURING=packing: each run is a first launch instead, over the same records with no store (hard
# links of their folders), and TEXT is typed again and again from the moment every record is
# listed until the store is packed, while it writes the rows the listing went without, merges its
# full-text tables and packs the file: each round says how long after the listing it began and
# where the store was then (`phaseOf`), and with SCROLL=NOTCHES the list is scrolled after each
# round's keys. SETTLE_MS (1000) is how long each key is watched before the next is typed: 300
# types more keys into the few seconds of the merging. SCROLL_WHILE_LISTING=1 also scrolls while
# the records are listed.
if [ "${DURING:-}" = packing ]; then
  for n in $(seq "$runs"); do
    run=$work/run
    rm -rf "$run"
    mkdir -p "$run/data/tallowmere"
    cp -a "$data/config" "$run/config"
    mkdir -p "$run/cache" "$run/runtime"
    chmod 700 "$run/runtime"
    cp -al "$data/data/tallowmere/Recordings" "$run/data/tallowmere/Recordings"
    XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
      "$build/app/tallowmere" >"$run/program.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    waitFor 60 window "$pid" Library || fail "no library window"
    # PERF_LISTING=1 samples the window's thread as PERF=1 does (perf-listing-N.data), from the
    # window's showing until the listing is logged as ended: the first scroll and those after it.
    if [ "${PERF_LISTING:-0}" = 1 ]; then
      sampleWindowThread "$pid" "$data/perf-listing-$n.data" &
      listingSampler=$!
      pids+=("$listingSampler")
    fi
    # SCROLL_WHILE_LISTING=1 (with SCROLL) scrolls the list again and again while the records are
    # being listed, from the window's showing until the listing is logged as ended.
    if [ "${SCROLL_WHILE_LISTING:-0}" = 1 ]; then
      while ! reconciledIn "$run"; do scrollList "$(window "$pid" Library)" "the listing goes on"; done
    fi
    waitFor 3600 reconciledIn "$run" || fail "the first launch never reconciled"
    listed=$(date +%s.%N)
    if [ "${PERF_LISTING:-0}" = 1 ]; then kill -INT "$listingSampler"; wait "$listingSampler" || true; fi
    echo "run $n (load $(cut -d' ' -f1-3 /proc/loadavg)):"
    # When the rows the listing went without are written and when the merging ends, told as they
    # come (looked for every tenth of a second): the merging's seconds lie between the two.
    (
      for line in storage.words_written storage.index_merged; do
        waitFor 3600 grep -q "$line" "$run/program.log" || exit 0
        echo "  ${line#storage.} $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $listed }") s after the listing"
      done
    ) &
    pids+=($!)
    # PERF=1 samples the window's thread (`sampleWindowThread`) from the listing's end until the
    # store is packed (perf-N.data beside the data).
    if [ "${PERF:-0}" = 1 ]; then
      sampleWindowThread "$pid" "$data/perf-$n.data" &
      sampler=$!
      pids+=("$sampler")
    fi
    # SYNCS=1 records every disk sync of the machine (fsync, fdatasync) from the listing's end until
    # the store is packed (syncs-N.data beside the data), stamped by the monotonic clock as the keys
    # are, and then prints the program's syncs over SYNC_MS (20): a commit of the rollback journal
    # holds searches off the file through its syncs.
    if [ "${SYNCS:-0}" = 1 ]; then
      perf record -q -a -k CLOCK_MONOTONIC -o "$data/syncs-$n.data" \
        -e syscalls:sys_enter_fsync,syscalls:sys_exit_fsync,syscalls:sys_enter_fdatasync,syscalls:sys_exit_fdatasync \
        >/dev/null 2>&1 &
      syncs=$!
      pids+=("$syncs")
    fi
    # SCROLL_AT_LISTING=1 (with SCROLL) scrolls the list the moment the listing is logged as ended,
    # before the search field is clicked: what the window does as the launch turns from listing.
    if [ "${SCROLL_AT_LISTING:-0}" = 1 ]; then scrollList "$(window "$pid" Library)" "the listing just ended"; fi
    clickSearchField "$pid"
    round=0
    # PACKING_BEGUN=1 types TEXT once instead, as soon as the packed copy of the file appears.
    if [ "${PACKING_BEGUN:-0}" = 1 ]; then
      waitFor 3600 test -e "$run/data/tallowmere/record-store.packing.sqlite" || fail "no packing seen"
      echo "the packing begun $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $listed }") s after the listing:"
      "$build/bench/key_to_paint" "$library" "$text" 1000
      scrollList "$library"
    fi
    while ! packedIn "$run"; do
      round=$((round + 1))
      echo "round $round, $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $listed }") s after the listing," \
        "$(phaseOf "$run"):"
      "$build/bench/key_to_paint" "$library" "$text" "${SETTLE_MS:-1000}"
      # The field emptied again for the next round, and its answer (every record) let settle.
      xdotool key --window "$library" ctrl+a BackSpace
      sleep 1
      scrollList "$library"
    done
    echo "  packed $(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $listed }") s after the listing" \
      "($(grep -o 'storage.store_packed.*' "$run/program.log"))"
    if [ "${PERF:-0}" = 1 ]; then kill -INT "$sampler"; wait "$sampler" || true; fi
    if [ "${SYNCS:-0}" = 1 ]; then
      kill -INT "$syncs"
      wait "$syncs" || true
      printSyncs "$data/syncs-$n.data" "$pid"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    # Its log kept beside the data, to line the keys' times ("sent at", monotonic) up with it.
    cp "$run/program.log" "$data/program-during-$n.log"
  done
  exit 0
fi

for n in $(seq "$runs"); do
  run=$data
  rm -f "$run/program.log"
  XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
    "$build/app/tallowmere" >"$run/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  waitFor 60 window "$pid" Library || fail "no library window"
  waitFor 600 reconciledIn "$run" || fail "the launch never reconciled"
  sleep 2
  clickSearchField "$pid"
  echo "run $n (load $(cut -d' ' -f1-3 /proc/loadavg)):"
  # PERF=1 samples the program while the keys are typed (perf-N.data beside the data), PERF_HZ
  # times a second (4000), its stacks recorded as PERF_CALLS says (-g; "--call-graph dwarf" where
  # the libraries keep no frame pointers, empty for none).
  if [ "${PERF:-0}" = 1 ]; then
    perf record -q -F ${PERF_HZ:-4000} ${PERF_CALLS--g} -p "$pid" -o "$data/perf-$n.data" >/dev/null 2>&1 &
    sampler=$!
    sleep 1
  fi
  "$build/bench/key_to_paint" "$library" "$text"
  if [ "${PERF:-0}" = 1 ]; then kill -INT "$sampler"; wait "$sampler" || true; fi
  # SCROLL=NOTCHES then scrolls the list SCROLLS times (1), the field emptied first so that it
  # lists every record as the rounds during a first launch do: the same scrolling over a store
  # that merges and packs nothing.
  if [ "${SCROLL:-0}" -gt 0 ]; then
    xdotool key --window "$library" ctrl+a BackSpace
    sleep 1
    for _ in $(seq "${SCROLLS:-1}"); do scrollList "$library" "idle after a relaunch"; sleep 1; done
  fi
  # SHOT=1 keeps what the display shows after the last key, to check where the keys went.
  if [ "${SHOT:-0}" = 1 ]; then ffmpeg -y -loglevel quiet -f x11grab -i "$DISPLAY" -frames:v 1 "$data/first-key-$n.png" || true; fi
  # The most memory the launch held, through the keys (its peak resident size, in MB of 1,000,000 bytes).
  echo "  peak memory $(awk '/^VmHWM/ { printf "%.0f", $2 * 1024 / 1e6 }' "/proc/$pid/status") MB"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
