#!/bin/bash
# CPU of a text program waiting for a key in its window, with blinking text
# and the blinking cursor on the screen: infotest_a on its title page, under a
# private Xvfb. Counts the CPU ticks (utime + stime from /proc/PID/stat, and
# the on-CPU nanoseconds of /proc/PID/schedstat) of the program and of its
# viewer over SECONDS, and prints them with the share of one core. The X
# server's own work is not counted. Run it on an idle machine.
#
#   bench/text_window_idle.sh [--seconds N] [build-dir]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=10
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    *) break ;;
  esac
done
build=${1:-$root/build}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }
done
work=$(mktemp -d)
exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/displayfd" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/displayfd")"
unset WAYLAND_DISPLAY UROK_TEXT UROK_SHOTS UROK_RESULTS
export UROK_AUDIO=off UROK_FAST=1 XDG_RUNTIME_DIR="$work"
chmod 700 "$work"

"$build/bin/infotest_a" </dev/null >/dev/null 2>&1 &
pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^infotest_a$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$window" type Ivan
xdotool key Return  # the title page: blinking words, the cursor blinking after them
sleep 1
viewer=$(pgrep -P "$pid" -x urok-view)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
oncpu() { awk '{print $1}' "/proc/$1/schedstat"; }
t0p=$(ticks "$pid"); t0v=$(ticks "$viewer"); n0p=$(oncpu "$pid"); n0v=$(oncpu "$viewer")
sleep "$seconds"
t1p=$(ticks "$pid"); t1v=$(ticks "$viewer"); n1p=$(oncpu "$pid"); n1v=$(oncpu "$viewer")
hz=$(getconf CLK_TCK)
awk -v s="$seconds" -v hz="$hz" -v tp=$((t1p - t0p)) -v tv=$((t1v - t0v)) -v np=$((n1p - n0p)) -v nv=$((n1v - n0v)) 'BEGIN {
  printf "waiting %d s on the title page (blinking text and cursor)\n", s
  printf "program: %d ticks, %.3f ms on CPU (%.3f%% of a core)\n", tp, np / 1e6, np / 1e7 / s
  printf "viewer:  %d ticks, %.3f ms on CPU (%.3f%% of a core)\n", tv, nv / 1e6, nv / 1e7 / s
  printf "both:    %.3f%% of a core (target below 0.5%%)\n", (np + nv) / 1e7 / s
}'
