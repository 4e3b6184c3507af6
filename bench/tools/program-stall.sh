#!/bin/bash
# The real program recording while its process stands still: a private sound server with a null
# output, a virtual display and a private session bus; the program records from its library
# window (Ctrl+R) while a known signal plays into the output, is stopped with SIGSTOP for each
# STALL seconds and continued, and finishes its recording from the menu bar as a person would.
# An independent listener (`parec`) on the output's monitor records the same signal. For each
# stall, `compare-tracks.py` prints per track the seconds kept in place, the zeros where the
# listener heard audio, and the silences the finished record's details list.
#
#   bench/tools/program-stall.sh PROGRAM [STALL...]     (default stalls: 3 8 20)
#
# PROGRAM is a built `tallowmere` (Release for figures). Everything runs in a fresh
# /tmp/tallowmere-program-stall-* folder, removed at the end unless KEEP=1. Every process started
# here is ended by its own id.
set -eu

program=$(realpath "$1")
shift
stalls=("$@")
[ ${#stalls[@]} -gt 0 ] || stalls=(3 8 20)
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/tallowmere-program-stall-XXXXXX)
. "$tools/program-desktop.sh"
startDesktop

runs=0
for stall in "${stalls[@]}"; do
  runs=$((runs + 1))
  run="$work/run-$runs-stall-$stall"
  startProgram "$program" "$run"
  library=$(window "$pid" Library)
  press "$library" ctrl+r
  waitFor 60 sh -c "ls '$run/data/tallowmere/Recordings/'*/details.json" || fail "no recording"
  folder=$(dirname "$(ls "$run/data/tallowmere/Recordings/"*/details.json | head -1)")
  sleep 1

  # The listener first, then the signal: 3 s, the stall, 4 s more.
  parec -d bench_output.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=20 >"$run/listener.raw" &
  listener=$!
  pids+=("$listener")
  sleep 0.5
  /usr/bin/python3 "$tools/compare-tracks.py" signal "$run/signal.raw" "$(( stall + 7 ))"
  pacat --format=s16le --rate=48000 --channels=1 --latency-msec=100 "$run/signal.raw" &
  player=$!
  pids+=("$player")
  sleep 2
  kill -STOP "$pid"
  sleep "$stall"
  kill -CONT "$pid"
  wait "$player" || true
  sleep 2
  kill "$listener"
  wait "$listener" 2>/dev/null || true

  # Finished from the menu bar: File, Finish Recording; the meeting window asks for a title.
  library=$(window "$pid" Library)
  press "$library" alt+f
  sleep 2  # a Return before the menu is open would press the window's focused button (pause)
  xdotool key Return
  sleep 2
  meeting=$(window "$pid" Meeting) || fail "no meeting window"
  xdotool mousemove --window "$meeting" 60 50 click 1
  xdotool type "Stall $stall"
  xdotool key Return
  waitFor 60 grep -q '"state" *: *"finished"' "$folder/details.json" || echo "stall $stall: the recording did not finish" >&2
  kill "$pid"
  wait "$pid" 2>/dev/null || true

  echo "== stall ${stall} s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  grep -o 'capture\.\(server_dropped\|overrun\|chunk_dropped\)[^"]*' "$run/program.log" | sort | uniq -c || true
  /usr/bin/python3 "$tools/compare-tracks.py" compare "$run/listener.raw" "$folder"
done
