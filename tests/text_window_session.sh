# Shared by the tests that drive text programs in their own window: sourced
# after `fail` is defined, with XVFB_OPTIONS (optional) for the X server. It
# starts a private Xvfb whose 1280x1024 screen holds a 720x400 window once, not
# twice, so the window shows at scale 1; sets the environment of a clean run;
# stops the programs in `pids` and the server on exit; and gives the helpers
# below. Every wait has a generous deadline; nothing is timed.
# shellcheck source=tests/window_viewers.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_viewers.sh"

work=$(mktemp -d)
# shellcheck disable=SC2086 # the options are words
start_xvfb "$work" 1280x1024x24 ${XVFB_OPTIONS:-}
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
unset WAYLAND_DISPLAY UROK_TEXT UROK_GRAPHICS UROK_SHOTS UROK_RESULTS UROK_FULLSCREEN
export UROK_AUDIO=off UROK_FAST=1
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

viewers() { viewers_on "$DISPLAY"; }
wait_viewers() { wait_viewers_on "$DISPLAY" "$1"; }
# The window's picture as a PNG file.
grab() { import -window "$window" "$1" 2>/dev/null; }
# How many pixels of the picture have the colour (hex RGB).
count_of() {
  convert "$1" -format %c histogram:info:- | grep -i "#$2" | awk '{print $1}' | tr -d ':' | head -n1
}
# Waits until the window shows at least N pixels of a colour.
wait_colour() {
  for _ in $(seq 200); do
    grab "$work/now.png"
    [ "$(count_of "$work/now.png" "$1")" -ge "$2" ] 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to 30 s for the process to end and sets `code` to its exit code;
# false if it is still running.
wait_end() {
  for _ in $(seq 300); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && return 1
  wait "$1"
  code=$?
  return 0
}
