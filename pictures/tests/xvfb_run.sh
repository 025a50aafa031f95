#!/bin/bash
# Both pictures in a real window on a virtual X server: pcpicture ends at once
# and its picture stays on the screen; rings waits until Enter is pressed in
# its window. Runs of pcpicture replace each other's picture instead of
# stacking windows; rings' window goes with Ctrl-C and with signals, and a
# window that dies while rings waits is reported.
#
#   xvfb_run.sh path/to/pcpicture path/to/rings
#
# Exits 0 when every check passes, 1 on a failure, 77 when Xvfb, xdotool or
# ImageMagick is missing.
set -u
# shellcheck source=tests/window_viewers.sh
source "$(dirname "$0")/../../tests/window_viewers.sh"
pcpicture=${1:?usage: xvfb_run.sh pcpicture rings}
rings=${2:?usage: xvfb_run.sh pcpicture rings}
for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

work=$(mktemp -d)
start_xvfb "$work" 800x600x24
cleanup() {
  pkill -P $$ 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
unset WAYLAND_DISPLAY UROK_GRAPHICS UROK_SHOTS
export UROK_AUDIO=off
# A runtime folder of the test's own, where lingering windows register.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

fail() { echo "FAIL: $*"; exit 1; }
# The live viewers on this test's display (never those of other tests).
viewers() { viewers_on "$DISPLAY"; }
wait_viewers() { wait_viewers_on "$DISPLAY" "$1"; }
# How many pixels of the root window show the colour (hex RGB).
pixels_of() {
  xwd -root -silent | convert xwd:- -format %c histogram:info:- | grep -i "#$1" | awk '{print $1}' | tr -d ':' | head -n1
}

# pcpicture: the process ends at once; the yellow picture stays.
start=$(date +%s%N)
timeout 10 "$pcpicture" </dev/null >"$work/out" || fail "pcpicture exit code $?"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$elapsed_ms" -lt 5000 ] || fail "pcpicture took $elapsed_ms ms"
[ ! -s "$work/out" ] || fail "pcpicture printed: $(cat "$work/out")"
sleep 1
yellow=$(pixels_of FFFF55)
[ "${yellow:-0}" -gt 500 ] || fail "the picture is not on the screen after pcpicture ended (${yellow:-0} yellow pixels)"
echo "pcpicture ended after $elapsed_ms ms; $yellow yellow pixels still on the screen"

# Three runs leave one picture: each new window replaces the lingering one.
for _ in 1 2 3; do
  timeout 10 "$pcpicture" </dev/null >/dev/null || fail "pcpicture exit code $?"
done
wait_viewers 1 || fail "after three runs of pcpicture $(viewers | wc -l) viewers are left, not one"
[ "$(xdotool search --name pcpicture 2>/dev/null | wc -l)" = 1 ] || fail "more than one pcpicture window"
echo "three runs of pcpicture left one window"
xdotool search --name pcpicture windowfocus --sync key Return >/dev/null 2>&1
wait_viewers 0 || fail "the lingering picture did not go on a key"

# rings: keeps waiting until Enter in its window.
mkfifo "$work/in"
"$rings" <"$work/in" >"$work/rings.out" &
pid=$!
exec 4>"$work/in"  # keeps its standard input open and silent
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name rings 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no rings window"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "rings did not wait"
xdotool windowfocus --sync "$window" key Return
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "rings still waits after Enter in its window"
wait "$pid"
code=$?
[ "$code" = 0 ] || fail "rings exit code $code"
echo "rings waited, then ended on Enter in its window"

# rings and the ways its window goes: the terminal's Ctrl-C (SIGINT) is
# Ctrl-Break (255) and takes the window down; SIGTERM takes it down too; a
# window that dies while rings waits is reported, and rings ends with 1.
start_rings() {
  rm -f "$work/in2"
  mkfifo "$work/in2"
  # A background job starts with SIGINT ignored; the test wants it as from a
  # terminal.
  env --default-signal=INT "$rings" <"$work/in2" >"$work/rings.out" 2>"$work/rings.err" &
  pid=$!
  exec 5>"$work/in2"
  wait_window rings || fail "no rings window: $(cat "$work/rings.err")"
}
end_of_rings() {
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "rings did not end"
  wait "$pid"
  code=$?
  exec 5>&-
}

start_rings
for _ in $(seq 100); do
  grep -q '^SigCgt:.*[2367abef]$' "/proc/$pid/status" 2>/dev/null && break
  sleep 0.1
done
kill -INT "$pid"
end_of_rings
[ "$code" = 255 ] || fail "rings after SIGINT: exit code $code, not 255"
wait_viewers 0 || fail "rings' window stayed after Ctrl-C"
echo "rings: Ctrl-C ends with 255 and closes the window"

start_rings
kill -TERM "$pid"
end_of_rings
wait_viewers 0 || fail "rings' window stayed after SIGTERM"
echo "rings: SIGTERM closes the window"

start_rings
viewer=$(pgrep -P "$pid" -x urok-view)
[ -n "$viewer" ] || fail "no viewer under rings"
kill -KILL "$viewer"
end_of_rings
[ "$code" = 1 ] || fail "rings after its window died: exit code $code, not 1"
grep -q "graphics window went away" "$work/rings.err" || fail "no report of the lost window: $(cat "$work/rings.err")"
[ "$(wc -l <"$work/rings.err")" = 1 ] || fail "more than one line on standard error"
echo "rings: a window that dies is reported"
