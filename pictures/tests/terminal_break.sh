#!/bin/bash
# rings in a real terminal (tmux) with headless graphics: Ctrl-C typed in the
# terminal while rings waits for Enter is Ctrl-Break, exit code 255, and the
# terminal's settings are as before.
#
#   terminal_break.sh path/to/rings
#
# Exits 0 when every check passes, 1 on a failure, 77 when tmux is missing.
set -u
program=${1:?usage: terminal_break.sh path/to/rings}
session=run
# shellcheck source=../../tests/tmux_session.sh
source "$(dirname "$0")/../../tests/tmux_session.sh"

T new-session -d -s run -x 90 -y 30 \
  "env UROK_GRAPHICS=png UROK_AUDIO=off bash --norc --noprofile -c \
   'stty -g >\"$work/before\"; \"$program\"; echo EXIT=\$?; stty -g >\"$work/after\"; sleep 600'"

# Wait until rings waits: it catches SIGINT only then.
shell=$(T display -p -t run '#{pane_pid}')
rings=""
for _ in $(seq 300); do
  rings=$(pgrep -P "$shell" -x rings)
  [ -n "$rings" ] && grep -q '^SigCgt:.*[2367abef]$' "/proc/$rings/status" 2>/dev/null && break
  sleep 0.1
done
[ -n "$rings" ] || fail "rings did not start"
T send-keys -t run C-c
wait_for "EXIT="
screen | grep -q "EXIT=255" || fail "Ctrl-C did not end rings with 255"
for _ in $(seq 100); do
  [ -s "$work/after" ] && break
  sleep 0.1
done
cmp -s "$work/before" "$work/after" || fail "the terminal settings changed"
echo "rings: Ctrl-C in the terminal ends with 255, the terminal as before"
