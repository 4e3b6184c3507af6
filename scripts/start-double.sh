#!/usr/bin/env bash
# Starts this folder's service double on loopback, unless it serves there already, for
# `make run-double`:
#
#   scripts/start-double.sh PROGRAM FOLDER PORT
#
# The port counts as this folder's double only when GET /double/health, trusting the certificate in
# FOLDER alone, answers the token kept in FOLDER: a server that merely answers on the port (another
# folder's double, any other program) is never taken for it, and the port is then said to be taken.
# A double it starts gets a fresh token and runs in a session of its own, printing here every code
# it sends; its pid is kept in FOLDER/pid for `make stop-double`.
set -euo pipefail

program=$1
folder=$2
port=$3
token_file=$folder/health-token
certificate=$folder/certificate.pem

answers_as_ours() {
  [ -s "$token_file" ] && [ -s "$certificate" ] || return 1
  local answer
  answer=$(curl --silent --fail --max-time 5 --cacert "$certificate" --proto =https \
    "https://127.0.0.1:$port/double/health") || return 1
  [ "$answer" = "$(cat "$token_file")" ]
}

port_answers() {
  bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null
}

if answers_as_ours; then
  exit 0
fi
if port_answers; then
  echo "Port $port is taken by a server that is not this folder's service double; choose another with DOUBLE_PORT=..." >&2
  exit 1
fi

mkdir -p "$folder"
token=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && printf '%s' "$token" > "$token_file")
setsid "$program" --port "$port" --folder "$folder" --health-token "$token" &
echo $! > "$folder/pid"
for _ in $(seq 100); do
  answers_as_ours && exit 0
  if ! kill -0 "$(cat "$folder/pid")" 2>/dev/null; then
    echo "The service double did not start on port $port" >&2
    exit 1
  fi
  sleep 0.1
done
echo "The service double does not answer on port $port" >&2
exit 1
