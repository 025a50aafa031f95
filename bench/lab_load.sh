#!/usr/bin/env bash
# urok-lab under load on loopback: 30, 300 and 3000 pupils each answering a
# question every 2 s for SECONDS (default 20), then 30 pupils only polling
# their status for 20 s (the idle figure). The teacher's event stream is
# followed during each load and its events counted. Each load runs on a fresh state
# folder against a fresh urok-lab; the per-address rate limit is lifted, as
# every pupil here comes from 127.0.0.1.
#
#   bench/lab_load.sh [BUILD_DIR] [SECONDS]     (default build-tests, 20)
set -euo pipefail
build=${1:-build-tests}
seconds=${2:-20}
lab=$build/bin/urok-lab
load=$build/bin/lab_load
[ -x "$lab" ] && [ -x "$load" ] || {
  echo "build urok-lab and lab_load first: cmake --build $build --target lab_load" >&2
  exit 64
}
work=$(mktemp -d /tmp/urok_lab_load_XXXXXX)
server=
cleanup() {
  if [ -n "$server" ]; then kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# start_lab NAME: starts urok-lab on a state folder of its own; sets server, port, state.
start_lab() {
  state=$work/$1
  "$lab" --port 0 --bind 127.0.0.1 --state "$state" --rate 1000000 >"$work/$1.out" 2>&1 &
  server=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^urok-lab: listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/$1.out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "urok-lab did not start:" >&2; cat "$work/$1.out" >&2; exit 1; }
}
stop_lab() {
  kill -TERM "$server"
  wait "$server" || true
  server=
}

for pupils in 30 300 3000; do
  start_lab "load$pupils"
  "$load" --port "$port" --pid "$server" --state "$state" --pupils "$pupils" --seconds "$seconds" --teacher
  stop_lab
done
start_lab idle
# The pupils begin their attempts first, then only poll.
"$load" --port "$port" --pid "$server" --state "$state" --pupils 30 --seconds 20 --idle
stop_lab
