#!/bin/bash
# Without graphics the ticket draw writes one line on row 1 and ends. In a
# terminal of exactly 25 rows that line must still be there afterwards: the
# shell's prompt goes to row 2, not below the screen, which would scroll the
# line out of view.
#
#   terminal_no_graphics.sh path/to/ticketdraw
#
# Exits 0 when every check passes, 1 on the first failure, 77 when tmux is
# missing.
set -u

program=${1:?usage: terminal_no_graphics.sh path/to/ticketdraw}
session=nographics
# shellcheck source=../../tests/tmux_session.sh
source "$(dirname "$0")/../../tests/tmux_session.sh"

T new-session -d -s nographics -x 80 -y 25 \
  "env -u UROK_TEXT UROK_GRAPHICS=off UROK_FAST=1 UROK_AUDIO=off \
   bash --norc --noprofile -c '\"$program\"; echo EXIT=\$?; sleep 600'"

wait_for "EXIT="
[ "$(row 1)" = "ГРАФIЧНИЙ РЕЖИМ НЕ ВСТАНОВЛЕНО" ] || fail "the message left row 1"
[ "$(row 2)" = "EXIT=0" ] || [ "$(row 2)" = "EXIT=1" ] || fail "the shell does not go on at row 2"
echo "ticket draw without graphics keeps its message: ok"
