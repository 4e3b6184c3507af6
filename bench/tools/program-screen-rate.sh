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
# ffmpeg keeps its MP4 at a constant rate by repeating a picture where its grab came late and
# leaving one out where two came in a slot: its own progress report says how many, printed below
# its figures. A round whose ffmpeg ended early gives no figure of it and says why.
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
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
# The share of a core process $1 used over `seconds`, as a fraction; fails (printing nothing) when
# the process was gone before the seconds ended.
share() {
  local before after
  before=$(cpuTicks "$1") || return 1
  sleep "$seconds"
  after=$(cpuTicks "$1") || return 1
  awk "BEGIN { printf \"%.3f\", ($after - $before) / $ticks / $seconds }"
}
# Pictures a second of MOVIE after its first 5 s (the settling) and before its last second (a
# fragment the stop may cut short): the packets whose times lie in [first + 5, last - 1), over
# that span. Each bound is moved back by a tenth of a step of 15 a second, so that a packet on a
# bound counts as on it and not by how its time was rounded in print. Fails for a movie shorter
# than 7 s or none.
rate() {
  [ -s "$1" ] || return 1
  ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$1" | grep -E '^[0-9.]+$' | sort -n |
    awk '{ t[NR] = $1 } END { if (NR < 2 || t[NR] - t[1] < 7) exit 1
          from = t[1] + 5; to = t[NR] - 1; e = 0.1 / 15
          for (i = 1; i <= NR; i++) if (t[i] >= from - e && t[i] < to - e) n++
          printf "%.2f", n / (to - from) }'
}
# Min / median / max of the numbers given (anything else, a failed round's word, is left out),
# and of how many rounds when some gave none.
summary() {
  tr ' ' '\n' | grep -E '^[0-9.]+$' | sort -n | awk -v rounds="$count" '{ v[++n] = $1 } END {
    if (!n) { printf "none"; exit }
    printf "%s / %s / %s", v[1], v[int((n + 1) / 2)], v[n]
    if (n < rounds) printf " (%d of %d rounds)", n, rounds }'
}
# What the progress file of an ffmpeg run says it did: the pictures it wrote, of which it repeated
# some to keep the movie at a constant rate and left out others.
anchorFacts() {
  awk -F= '/^frame=/ { f = $2 } /^dup_frames=/ { d = $2 } /^drop_frames=/ { x = $2 }
    END { printf "%d %d %d\n", f, d, x }' "$1" 2>/dev/null || echo "0 0 0"
}

ffplay -loglevel quiet -an -fs -f lavfi -i "testsrc2=size=2560x1440:rate=15" >/dev/null 2>&1 &
player=$!
pids+=("$player")
sleep 2

programShares="" programRates="" anchorShares="" anchorRates="" anchorNotes=""
anchorFrames=0 anchorRepeated=0 anchorDropped=0
startLoad=$(cut -d' ' -f1-3 /proc/loadavg)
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
  programShare=$(share "$pid") || fail "the program ended while it recorded"
  programShares="$programShares $programShare"
  # Ctrl+R again stops the recording, which finishes the movie.
  press "$(window "$pid" Library)" ctrl+r
  sleep 3
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  programRates="$programRates $(rate "$(ls "$run/data/tallowmere/Recordings/"*/screen.mp4 | head -1)" || echo none)"

  anchor="$work/anchor-$n.mp4"
  ${PROGRAM_CPUS:+taskset -c "$PROGRAM_CPUS"} ffmpeg -loglevel error -nostats -progress "$work/anchor-$n.progress" \
    -f x11grab -framerate 15 -video_size 2560x1440 -i "$DISPLAY" -vf scale=1280:720 \
    -c:v libx264 -preset veryfast -y "$anchor" </dev/null 2>"$work/anchor-$n.log" &
  grabber=$!
  pids+=("$grabber")
  sleep 5
  if anchorShare=$(share "$grabber") && kill -INT "$grabber" 2>/dev/null; then
    anchorShares="$anchorShares $anchorShare"
    wait "$grabber" 2>/dev/null || true
  else
    # ffmpeg ended before its seconds were over: the round has no figure of it, and says why.
    status=0
    wait "$grabber" 2>/dev/null || status=$?
    anchorShares="$anchorShares exited"
    anchorNotes="$anchorNotes
  round $n: ffmpeg ended early (status $status): $(tail -c 300 "$work/anchor-$n.log" | tr '\n' ' ')"
  fi
  anchorRates="$anchorRates $(rate "$anchor" || echo none)"
  read -r frames repeated dropped < <(anchorFacts "$work/anchor-$n.progress")
  anchorFrames=$(( anchorFrames + frames )) anchorRepeated=$(( anchorRepeated + repeated ))
  anchorDropped=$(( anchorDropped + dropped ))
done
load=$(cut -d' ' -f1-3 /proc/loadavg)
# One side's line: its shares and rates, or that no round of it gave a figure.
figures() {
  local shares rates
  shares=$(echo "$2" | summary) rates=$(echo "$3" | summary)
  if [ "$shares" = none ] && [ "$rates" = none ]; then echo "$1 no round gave a figure"; return; fi
  echo "$1 $shares of a core, $rates pictures a second"
}
figures "program:" "$programShares" "$programRates"
figures "ffmpeg: " "$anchorShares" "$anchorRates"
echo "  ffmpeg wrote $anchorFrames pictures in all, $anchorRepeated of them repeats of the one before, and left out $anchorDropped${anchorNotes}"
echo "over $seconds s a round, $count rounds (load $startLoad before, $load after${PROGRAM_CPUS:+, the program and ffmpeg on cores $PROGRAM_CPUS})"
