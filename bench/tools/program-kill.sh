#!/bin/bash
# What a kill costs the real program's recording: a private sound server with a null output, a
# virtual display and a private session bus (`program-desktop.sh`); for each of KILLS runs the
# program starts in a fresh folder, records from its library window (Ctrl+R) while seeded noise
# plays into the output, and is killed (SIGKILL) at a seeded moment 1.5 to 6.5 s into the noise.
# An independent listener (`parec`) on the output's monitor records the same noise, and
# `kill-loss.py` ties it to the host clock, so that the kill is a place in the noise: each track's
# loss is the audio the listener holds from the track's last 50 ms up to that place.
#
#   bench/tools/program-kill.sh PROGRAM [KILLS [SEED]]     (default 30 kills, seed 1)
#
# PROGRAM is a built `tallowmere` (Release for figures). It prints one line a kill and the min /
# median / max of the loss (the worse of the two tracks of each kill). Everything runs in a fresh
# /tmp/tallowmere-program-kill-* folder, removed at the end unless KEEP=1. Every process started
# here is ended by its own id.
set -eu

program=$(realpath "$1")
kills=${2:-30}
seed=${3:-1}
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/tallowmere-program-kill-XXXXXX)
. "$tools/program-desktop.sh"
startDesktop

/usr/bin/python3 "$tools/kill-loss.py" noise "$work/noise.raw" 12 "$seed"
# The moments of the kills, drawn from the seed.
mapfile -t moments < <(/usr/bin/python3 -c "
import random
r = random.Random($seed)
for _ in range($kills): print(f'{1.5 + 5 * r.random():.3f}')")

: >"$work/losses"
for n in $(seq "$kills"); do
  run="$work/run-$n"
  startProgram "$program" "$run"
  press "$(window "$pid" Library)" ctrl+r
  waitFor 60 sh -c "ls '$run/data/tallowmere/Recordings/'*/details.json" || fail "no recording"
  folder=$(dirname "$(ls "$run/data/tallowmere/Recordings/"*/details.json | head -1)")
  # The listener asks for more latency than the program, so the server's blocks stay the
  # program's: a listener of 5 ms would hand the program 5 ms blocks too.
  parec -d bench_output.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=200 >"$run/listener.raw" &
  listener=$!
  pids+=("$listener")
  pacat --format=s16le --rate=48000 --channels=1 --latency-msec=100 "$work/noise.raw" &
  player=$!
  pids+=("$player")
  sleep 0.5
  /usr/bin/python3 "$tools/kill-loss.py" kill "$pid" "$run/listener.raw" "${moments[$((n - 1))]}" "$run/timing.json"
  { wait "$pid"; } 2>/dev/null || true
  kill "$player" "$listener" 2>/dev/null || true
  wait "$player" "$listener" 2>/dev/null || true
  result=$(/usr/bin/python3 "$tools/kill-loss.py" loss "$run/listener.raw" "$run/timing.json" "$folder")
  echo "kill $n at ${moments[$((n - 1))]} s: $result"
  echo "$result" >>"$work/losses"
done

/usr/bin/python3 - "$work/losses" <<'EOF'
import json, sys
worst = []
for line in open(sys.argv[1]):
    losses = json.loads(line)['losses']
    seconds = [l['seconds'] for l in losses.values() if l and l['match'] > 0.9]
    if len(seconds) < len(losses):
        print('a track whose end could not be found in the listener:', line.strip())
    if seconds:
        worst.append(max(seconds))
worst.sort()
if worst:
    print(f'loss at a kill over {len(worst)} kills: {worst[0]:.3f} / {worst[len(worst) // 2]:.3f} / {worst[-1]:.3f} s '
          f'(min / median / max), over 0.050 s: {sum(w > 0.050 for w in worst)}')
EOF
