#!/bin/bash
# The ticket draw driven through a real terminal: tmux runs the program with
# headless graphics, keys go in with send-keys, the text screen comes back
# with capture-pane; the title screens are checked as PNG shots. Two pupils
# draw a ticket, then "N" ends the program.
#
#   terminal_run.sh path/to/ticketdraw
#
# Exits 0 when every check passes, 1 on the first failure, 77 when tmux is
# missing.
set -u

program=${1:?usage: terminal_run.sh path/to/ticketdraw}
session=run
# shellcheck source=../../tests/tmux_session.sh
source "$(dirname "$0")/../../tests/tmux_session.sh"
fail_details() { ls "$work/shots" 2>/dev/null; }
wait_file() {
  for _ in $(seq 150); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  fail "waited for the shot $1"
}

T new-session -d -s run -x 90 -y 30 \
  "env -u UROK_TEXT UROK_GRAPHICS=png UROK_SHOTS='$work/shots' UROK_FAST=1 UROK_AUDIO=off UROK_SEED=4 \
   bash --norc --noprofile -c '\"$program\"; echo EXIT=\$?; sleep 600'"

# The two title screens, each waiting for Enter.
wait_file "$work/shots/001-graphics.png"
enter
wait_file "$work/shots/002-graphics.png"
enter

for pupil in "Бойко Олена" "Ткачук"; do
  wait_for "Ваше прiзвище"
  [ "$(row 10)" = "                   Ваше прiзвище" ] || fail "surname prompt on row 10"
  keys "$pupil"
  enter
  wait_for "<ENTER>"
  [ "$(row 20)" = "                   Натиснiть, $pupil, для вибору бiлета  <ENTER>" ] || fail "press line"
  enter
  wait_for "Ваш номер бiлета"
  # After the 25 frames the number blinks at columns 50-51.
  line=$(row 10)
  number=${line:49:2}
  [[ "$number" =~ ^\ ?[0-9]+$ ]] && [ "$number" -ge 0 ] && [ "$number" -le 20 ] || fail "ticket number '$number'"
  T capture-pane -p -e -t run | sed -n 10p | grep -qF -- "[5m" || fail "the number does not blink"
  enter
  wait_for "Продовжити  (Y/N)"
  if [ "$pupil" = "Ткачук" ]; then keys "N"; else keys "т"; fi
  enter
done
wait_for "EXIT=0"
line=$(row 10)
[ "${line:0:25}" = "                   Ткачук" ] || fail "the last screen stays"
n=$(ls "$work/shots" | grep -c graphics.png)
[ "$n" = 2 ] || fail "expected 2 graphics shots, found $n"
echo "ticket draw through tmux: ok"
