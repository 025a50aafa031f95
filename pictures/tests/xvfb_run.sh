#!/bin/bash
# Both pictures in a real window on a virtual X server: pcpicture ends at once
# and its picture stays on the screen; rings waits until Enter is pressed in
# its window.
#
#   xvfb_run.sh path/to/pcpicture path/to/rings
#
# Exits 0 when every check passes, 1 on a failure, 77 when Xvfb, xdotool or
# ImageMagick is missing.
set -u
pcpicture=${1:?usage: xvfb_run.sh pcpicture rings}
rings=${2:?usage: xvfb_run.sh pcpicture rings}
for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

work=$(mktemp -d)
exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  pkill -P $$ 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/displayfd" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/displayfd")"
unset WAYLAND_DISPLAY UROK_GRAPHICS UROK_SHOTS
export UROK_AUDIO=off

fail() { echo "FAIL: $*"; exit 1; }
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
xdotool search --name pcpicture windowfocus --sync key Return >/dev/null 2>&1
sleep 0.5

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
