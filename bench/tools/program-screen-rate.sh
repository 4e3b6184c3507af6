#!/bin/bash
# What recording a moving screen costs the real program, beside ffmpeg recording the same screen
# in the same run: on a private desktop (`program-desktop.sh`) with a 2560x1440 virtual display on
# which a test picture plays full screen at 15 pictures a second, each round records SECONDS with
# the program (the settings' screen switch on, 1280x720 at 15 pictures a second) and then with
#   ffmpeg -f x11grab -framerate 15 -vf scale=1280:720 -c:v libx264 -preset veryfast
# Each side's figures are its share of a core (its process's CPU time from /proc over the seconds
# measured, after 5 s of settling) and the pictures a second its movie holds (ffprobe counts them
# from 5 s into the movie to a second before its end). Goal: the program writes
# 15 pictures a second (within 2 %) under a quarter of a core. Min / median / max of RUNS rounds.
#
#   [PROGRAM_CPUS=LIST] bench/tools/program-screen-rate.sh PROGRAM [SECONDS [RUNS]]     (default 20 s, 3 runs)
#
# PROGRAM is a Release `tallowmere` (`cmake --build build/bench --target tallowmere`). With
# PROGRAM_CPUS (a `taskset` list) the program and ffmpeg each run on those cores alone, every
# thread of theirs, and the desktop, the player and the sound server where the script itself was
# put (`taskset -c 0-3 …`): so the player's 1.3 cores do not delay the recorder's clock.
set -eu

program=$(realpath "$1")
seconds=${2:-20}
count=${3:-3}
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/tallowmere-screen-rate-XXXXXX)
. "$tools/program-desktop.sh"
startDesktop 2560x1440

ticks=$(getconf CLK_TCK)
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The share of a core process $1 used over `seconds`, as a fraction.
share() {
  local before after
  before=$(cpuTicks "$1")
  sleep "$seconds"
  after=$(cpuTicks "$1")
  awk "BEGIN { printf \"%.3f\", ($after - $before) / $ticks / $seconds }"
}
# Pictures a second of MOVIE after its first 5 s (the settling) and before its last second (a
# fragment the stop may cut short).
rate() {
  ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$1" | sort -n |
    awk '{ t[NR] = $1 } END { from = t[1] + 5; to = t[NR] - 1; for (i = 1; i <= NR; i++) if (t[i] >= from && t[i] < to) n++;
          printf "%.2f", n / (to - from) }'
}
summary() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

ffplay -loglevel quiet -an -fs -f lavfi -i "testsrc2=size=2560x1440:rate=15" >/dev/null 2>&1 &
player=$!
pids+=("$player")
sleep 2

programShares="" programRates="" anchorShares="" anchorRates=""
for n in $(seq "$count"); do
  run="$work/program-$n"
  mkdir -p "$run/config/tallowmere"
  printf '{"formatVersion": 1, "kind": "settings", "values": {"screenOn": true}}\n' \
    >"$run/config/tallowmere/settings.json"
  startProgram "$program" "$run"
  [ -z "${PROGRAM_CPUS:-}" ] || taskset -a -p -c "$PROGRAM_CPUS" "$pid" >/dev/null
  press "$(window "$pid" Library)" ctrl+r
  waitFor 60 sh -c "ls '$run/data/tallowmere/Recordings/'*/screen.mp4" || fail "no screen movie"
  sleep 5
  programShares="$programShares $(share "$pid")"
  # Ctrl+R again stops the recording, which finishes the movie.
  press "$(window "$pid" Library)" ctrl+r
  sleep 3
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  programRates="$programRates $(rate "$(ls "$run/data/tallowmere/Recordings/"*/screen.mp4 | head -1)")"

  anchor="$work/anchor-$n.mp4"
  ${PROGRAM_CPUS:+taskset -c "$PROGRAM_CPUS"} ffmpeg -loglevel quiet -f x11grab -framerate 15 -video_size 2560x1440 -i "$DISPLAY" -vf scale=1280:720 \
    -c:v libx264 -preset veryfast -y "$anchor" </dev/null &
  grabber=$!
  pids+=("$grabber")
  sleep 5
  anchorShares="$anchorShares $(share "$grabber")"
  kill -INT "$grabber"
  wait "$grabber" 2>/dev/null || true
  anchorRates="$anchorRates $(rate "$anchor")"
done
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "program: $(echo "$programShares" | summary) of a core, $(echo "$programRates" | summary) pictures a second"
echo "ffmpeg:  $(echo "$anchorShares" | summary) of a core, $(echo "$anchorRates" | summary) pictures a second"
echo "over $seconds s a round, $count rounds (load $load${PROGRAM_CPUS:+, the program and ffmpeg on cores $PROGRAM_CPUS})"
