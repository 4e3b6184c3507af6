# Sourced by the bench/tools/program-*.sh measurements: the real program's desktop, all of it
# private and ended by the ids of what it started: a sound server with a null output
# ("bench_output", 48 kHz stereo, its monitor the default input), a virtual display of SCREEN
# (default 1280x800), a session bus with a keyring unlocked on it. `work` must name the folder.
#
#   startDesktop [SCREEN]       then   startProgram PROGRAM RUN_FOLDER   (sets `pid`)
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

startDesktop() {
  # The sound server: a 48 kHz stereo null output as the default, on a socket of its own.
  mkdir -p "$work/pulse"
  cat >"$work/pulse/server.pa" <<EOF
load-module module-null-sink sink_name=bench_output rate=48000 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
set-default-sink bench_output
set-default-source bench_output.monitor
EOF
  HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse" \
    pulseaudio --daemonize=no -n -F "$work/pulse/server.pa" --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes --log-target=stderr 2>"$work/pulse/server.log" &
  pids+=($!)
  export PULSE_SERVER="unix:$work/pulse/native"
  waitFor 10 pactl info || fail "the sound server did not start"

  # The display's number is one no other server holds (Xvfb picks it and writes it out): a number
  # worked out here could be one another measurement's desktop already has, whose windows this
  # one's would then be taken for.
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  waitFor 10 grep -q . "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb
  waitFor 10 xdotool getdisplaygeometry || fail "Xvfb did not start"

  { read -r bus; read -r buspid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  pids+=("$buspid")
  export DBUS_SESSION_BUS_ADDRESS=$bus
  # A keyring of its own on that bus, unlocked with a throw-away password.
  mkdir -p "$work/keyring"
  printf 'bench-password' | HOME="$work/keyring" XDG_DATA_HOME="$work/keyring/data" XDG_RUNTIME_DIR="$work/keyring" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  pids+=($!)
  gdbus wait --session --timeout 60 org.freedesktop.secrets >/dev/null 2>&1 || fail "the keyring did not start"
}

# Starts PROGRAM with its data, settings and caches in RUN_FOLDER (settings already there are
# kept) and agrees to the terms; `pid` is the program's.
startProgram() {
  local program=$1
  run=$2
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
}

# Agrees to the terms once, on an empty library in FOLDER/agreed, and leaves its settings there
# (no recordings, no store, no log): every run copies them so that it starts past the terms.
agreeOnce() {
  agreed=$1/agreed
  [ -d "$agreed/config" ] && return 0
  rm -rf "$agreed"
  startProgram "$2" "$agreed"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$agreed/data/tallowmere/Recordings" "$agreed"/data/tallowmere/record-store* "$agreed/program.log"
}
