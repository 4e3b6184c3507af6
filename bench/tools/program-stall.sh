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
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ "${KEEP:-0}" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

waitFor() {  # waitFor SECONDS COMMAND...: true once COMMAND succeeds
  local limit=$(( $1 * 10 )); shift
  for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# The sound server: a 48 kHz stereo null output as the default, on a socket of its own.
mkdir -p "$work/pulse"
cat >"$work/pulse/server.pa" <<EOF
load-module module-null-sink sink_name=stall_test rate=48000 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
set-default-sink stall_test
set-default-source stall_test.monitor
EOF
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse" \
  pulseaudio --daemonize=no -n -F "$work/pulse/server.pa" --exit-idle-time=-1 --use-pid-file=no \
  --disable-shm=yes --log-target=stderr 2>"$work/pulse/server.log" &
pids+=($!)
export PULSE_SERVER="unix:$work/pulse/native"
waitFor 10 pactl info || fail "the sound server did not start"

display=":$(( 200 + $$ % 50 ))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
waitFor 10 xdotool getdisplaygeometry || fail "Xvfb did not start"

{ read -r bus; read -r buspid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
pids+=("$buspid")
export DBUS_SESSION_BUS_ADDRESS=$bus
# A keyring of its own on that bus, unlocked with a throw-away password.
mkdir -p "$work/keyring"
printf 'stall-password' | HOME="$work/keyring" XDG_DATA_HOME="$work/keyring/data" XDG_RUNTIME_DIR="$work/keyring" \
  gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
pids+=($!)
gdbus wait --session --timeout 60 org.freedesktop.secrets >/dev/null 2>&1 || fail "the keyring did not start"

# What the display shows when a step fails, beside the run's log.
fail() {
  echo "$1 (see ${run:-$work})" >&2
  ffmpeg -loglevel quiet -f x11grab -i "$DISPLAY" -frames:v 1 "${run:-$work}/failed.png" || true
  KEEP=1
  exit 1
}
# The visible window whose title begins with NAME (the program is the only one on the display);
# fails when there is none. The first argument, the program's id, tells whose window is meant.
window() { xdotool search --onlyvisible --name "^$2" 2>/dev/null | head -1 | grep .; }
# There is no window manager: the window is given the keyboard's focus, then the keys are sent.
press() { xdotool windowfocus --sync "$1" 2>/dev/null; sleep 0.2; xdotool key "$2"; }

runs=0
for stall in "${stalls[@]}"; do
  runs=$((runs + 1))
  run="$work/run-$runs-stall-$stall"
  mkdir -p "$run/data" "$run/config" "$run/cache" "$run/runtime"
  chmod 700 "$run/runtime"
  XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
    "$program" >"$run/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  waitFor 60 window "$pid" "Welcome to Tallowmere" || fail "no terms window"
  # Return agrees; a key sent before the window takes keys is lost, so it is sent until it goes.
  for _ in $(seq 30); do
    terms=$(window "$pid" "Welcome to Tallowmere") || break
    press "$terms" Return
    sleep 1
  done
  ! window "$pid" "Welcome to Tallowmere" >/dev/null || fail "the terms stayed"
  waitFor 60 window "$pid" Library || fail "no library window"
  sleep 1
  library=$(window "$pid" Library)
  press "$library" ctrl+r
  waitFor 60 sh -c "ls '$run/data/tallowmere/Recordings/'*/details.json" || fail "no recording"
  folder=$(dirname "$(ls "$run/data/tallowmere/Recordings/"*/details.json | head -1)")
  sleep 1

  # The listener first, then the signal: 3 s, the stall, 4 s more.
  parec -d stall_test.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=20 >"$run/listener.raw" &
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
