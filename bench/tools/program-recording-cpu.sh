#!/bin/bash
# What recording costs the real program, in shares of one core: the CPU time of its process (all
# its threads, from /proc) over SECONDS of a recording, on a private desktop
# (`program-desktop.sh`) with a 2560x1440 virtual display.
#   - audio: the microphone and the computer's audio, the screen off;
#   - screen, still: the screen recorded too (the settings' screen switch on), nothing moving on
#     it but the program's own windows;
#   - screen, changing: the same while a test picture plays full screen at 15 pictures a second.
# Each figure is the min, median and max of RUNS runs of SECONDS each, after 5 s of settling.
# Beside each audio run, in the same seconds, two `parec` record the same two sources in pieces of
# the program's own size (ANCHOR_MSEC, default 40 ms): the anchor, what the sound server's own
# client takes for the same audio.
#
#   bench/tools/program-recording-cpu.sh PROGRAM [SECONDS [RUNS]]     (default 20 s, 3 runs)
#
# PROGRAM is a Release `tallowmere`. PERF=1 also keeps a `perf record` of the audio runs in the
# work folder (KEEP=1 keeps the folder; PERF_GRAPH=--call-graph=dwarf unwinds the libraries too); THREADS=1 prints each run's busiest threads, with how often
# each woke.
set -eu

program=$(realpath "$1")
seconds=${2:-20}
count=${3:-3}
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/tallowmere-program-cpu-XXXXXX)
. "$tools/program-desktop.sh"
startDesktop 2560x1440

ticks=$(getconf CLK_TCK)
cpuTicks() { local id total=0; for id in "$@"; do total=$((total + $(awk '{ print $14 + $15 }' "/proc/$id/stat"))); done; echo "$total"; }
# Per thread: its id, name, CPU ticks and the times it went to sleep (each a wake-up later).
threadTicks() {
  for task in /proc/"$pid"/task/*; do
    echo "${task##*/} $(tr ' ' _ <"$task/comm") $(awk '{ print $14 + $15 }' "$task/stat") $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
  done | sort
}
# The share of a core the program used over `seconds`, as a percentage.
share() {
  local before after
  [ "${THREADS:-0}" = 1 ] && threadTicks >"$run/threads-before"
  before=$(cpuTicks "$pid")
  [ -n "${anchors:-}" ] && anchorBefore=$(cpuTicks $anchors)
  sleep "$seconds"
  after=$(cpuTicks "$pid")
  if [ -n "${anchors:-}" ]; then
    anchorAfter=$(cpuTicks $anchors)
    awk "BEGIN { printf \"%.2f\", ($anchorAfter - $anchorBefore) * 100 / $ticks / $seconds }" >"$run/anchor"
  fi
  if [ "${THREADS:-0}" = 1 ]; then
    threadTicks >"$run/threads-after"
    join "$run/threads-before" "$run/threads-after" |
      awk -v t="$ticks" -v s="$seconds" '$6 > $3 { printf "  %s %.2f %%, %.0f wake-ups a second\n", $2, ($6 - $3) * 100 / t / s, ($7 - $4) / s }' |
      sort -k2 -rn | head -8 >&2
  fi
  awk "BEGIN { printf \"%.2f\", ($after - $before) * 100 / $ticks / $seconds }"
}
summary() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "%s / %s / %s %% of a core", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

measure() {  # measure LABEL SCREEN_ON [CHANGING]
  local label=$1 screen=$2 changing=${3:-0} figures="" anchorFigures="" n
  for n in $(seq "$count"); do
    run="$work/$label-$n"
    mkdir -p "$run/config/tallowmere"
    [ "$screen" = 1 ] && printf '{"formatVersion": 1, "kind": "settings", "values": {"screenOn": true}}\n' \
      >"$run/config/tallowmere/settings.json"
    startProgram "$program" "$run"
    if [ "$changing" = 1 ]; then
      ffplay -loglevel quiet -an -fs -f lavfi -i "testsrc2=size=2560x1440:rate=15" >/dev/null 2>&1 &
      player=$!
      pids+=("$player")
    fi
    press "$(window "$pid" Library)" ctrl+r
    waitFor 60 sh -c "ls '$run/data/tallowmere/Recordings/'*/details.json" || fail "no recording"
    sleep 5
    anchors=""
    if [ "$screen" = 0 ]; then
      for device in bench_output.monitor "$(pactl get-default-source)"; do
        parec -d "$device" --format=float32le --channels=1 --latency-msec="${ANCHOR_MSEC:-40}" >/dev/null &
        anchors="$anchors $!"
        pids+=($!)
      done
      sleep 1
    fi
    if [ "${PERF:-0}" = 1 ] && [ "$screen" = 0 ]; then
      perf record -o "$run/perf.data" -F "${PERF_FREQ:-999}" ${PERF_GRAPH:--g} -p "$pid" -- sleep "$seconds" >/dev/null 2>&1 &
    fi
    figures="$figures $(share)"
    if [ -n "$anchors" ]; then
      anchorFigures="$anchorFigures $(cat "$run/anchor")"
      kill $anchors
      wait $anchors 2>/dev/null || true
    fi
    if [ "$screen" = 1 ] && ! ls "$run/data/tallowmere/Recordings/"*/screen.mp4 >/dev/null 2>&1; then
      fail "$label: no screen movie"
    fi
    [ "$changing" = 1 ] && { kill "$player"; wait "$player" 2>/dev/null || true; }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  done
  echo "$label: $(echo "$figures" | summary) over $seconds s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  [ -n "$anchorFigures" ] && echo "  two parec of the same sources beside it: $(echo "$anchorFigures" | summary)"
  return 0
}

measure audio 0
[ "${AUDIO_ONLY:-0}" = 1 ] && exit 0
measure screen-still 1
measure screen-changing 1 1
