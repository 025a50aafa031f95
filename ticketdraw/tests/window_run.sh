#!/bin/bash
# The ticket draw with its title screens in a real window (a private Xvfb)
# and its text screen in a real terminal (tmux): the window goes with the
# terminal's Ctrl-C and with SIGTERM, and a window that dies during the title
# screens is reported while the draw goes on in the terminal.
#
#   window_run.sh path/to/ticketdraw
#
# Exits 0 when every check passes, 1 on the first failure, 77 when tmux,
# Xvfb or xdotool is missing.
set -u
# shellcheck source=tests/window_viewers.sh
source "$(dirname "$0")/../../tests/window_viewers.sh"

program=${1:?usage: window_run.sh path/to/ticketdraw}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
session=run
# shellcheck source=../../tests/tmux_session.sh
source "$(dirname "$0")/../../tests/tmux_session.sh"

start_xvfb "$work" 800x600x24
trap 'T kill-server 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
fail_details() {
  [ -f "$work/err" ] && cat "$work/err"
  [ -n "${UROK_DEBUG_STACK:-}" ] && [ -n "${pid:-}" ] && gdb -batch -p "$pid" -ex "thread apply all bt" 2>/dev/null | grep "^#" | head -30
}

# The live viewers on this test's display (never those of other tests).
viewers() { viewers_on "$display"; }
# Waits up to 30 s (a busy machine starts windows slowly) for that many.
wait_viewers() { wait_viewers_on "$display" "$1" || fail "$(viewers | wc -l) viewers on the display, expected $1"; }
wait_exit() {
  for _ in $(seq 300); do
    screen | grep -qF "EXIT=$1" && return 0
    sleep 0.1
  done
  fail "waited for EXIT=$1"
}

# Starts the program in a fresh tmux window, its title screen in the window.
start() {
  T kill-session -t run 2>/dev/null
  rm -f "$work/err"
  T new-session -d -s run -x 90 -y 30 \
    "env -u UROK_TEXT -u UROK_GRAPHICS -u WAYLAND_DISPLAY DISPLAY=$display XDG_RUNTIME_DIR='$work/runtime' \
     UROK_FAST=1 UROK_AUDIO=off UROK_SEED=4 \
     bash --norc --noprofile -c '\"$program\" 2>\"$work/err\"; echo EXIT=\$?; sleep 600'"
  wait_viewers 1
  # The program is the viewer's parent.
  pid=$(awk '/^PPid:/ {print $2}' "/proc/$(viewers)/status")
}

# The terminal's Ctrl-C: Ctrl-Break, and the window goes with the program.
start
T send-keys -t run C-c
wait_exit 255
wait_viewers 0
echo "Ctrl-C: exit code 255, the window closed"

# SIGTERM: the usual 143, and the window goes too.
start
kill -TERM "$pid"
wait_exit 143
wait_viewers 0
echo "SIGTERM: exit code 143, the window closed"

# The window dies during the first title screen: the terminal shows the draw
# at once, and the loss is reported on standard error at the end.
start
for _ in $(seq 300); do
  DISPLAY=$display xdotool search --name ticketdraw >/dev/null 2>&1 && break
  sleep 0.1
done
kill -KILL "$(viewers)"
wait_for "Ваше прiзвище"
keys "Ткачук"
enter
wait_for "<ENTER>"
enter
wait_for "Ваш номер бiлета"
enter
wait_for "Продовжити  (Y/N)"
keys "N"
enter
wait_exit 0
grep -q "graphics window went away" "$work/err" || fail "the lost window was not reported: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "more than one line on standard error: $(cat "$work/err")"
echo "a window that dies: the draw goes on in the terminal, the loss is reported"
