#!/bin/bash
# One informatics test and the pedagogy test driven through a real terminal:
# tmux runs the program, keys go in with send-keys, the screen comes back with
# capture-pane, from the first prompt to the exit code.
#
#   terminal_run.sh path/to/infotest_a path/to/pedtest
#
# Exits 0 when every check passes, 1 on the first failure (with the screen
# shown), 77 when tmux is missing or the programs have no terminal display.
set -u

infotest=${1:?usage: terminal_run.sh path/to/infotest_a path/to/pedtest}
pedtest=${2:?usage: terminal_run.sh path/to/infotest_a path/to/pedtest}
session=run
# shellcheck source=../../tests/tmux_session.sh
source "$(dirname "$0")/../../tests/tmux_session.sh"

# Waits up to 10 s until row $1 ends with $2.
wait_row_end() {
  for _ in $(seq 100); do
    [[ "$(row "$1")" == *"$2" ]] && return 0
    sleep 0.1
  done
  fail "row $1 is '$(row "$1")', expected it to end with '$2'"
}

# The numbers of the rows on which a character (not a blank) blinks. The
# attributes in capture-pane -e carry on from one row to the next, and a blank
# may blink unseen, so a row's own codes alone do not tell.
blinking_rows() {
  T capture-pane -p -e -t run | python3 -c '
import re, sys
blink = False
for n, line in enumerate(sys.stdin, 1):
    shown = False
    for m in re.finditer(r"\x1b\[([0-9;]*)m|\x1b[^m]*m?|([^\x1b])", line.rstrip("\n")):
        if m.group(1) is not None:
            codes = (m.group(1) or "0").split(";")
            i = 0
            while i < len(codes):
                code = codes[i] or "0"
                if code in ("38", "48", "58"):  # extended colours: 5;n or 2;r;g;b
                    i += 3 if i + 1 < len(codes) and codes[i + 1] == "5" else 5
                    continue
                if code in ("0", "25"):
                    blink = False
                elif code in ("5", "6"):
                    blink = True
                i += 1
        elif m.group(2) is not None and m.group(2) != " " and blink:
            shown = True
    if shown:
        print(n)
'
}

# Starts a program in a shell that reports its exit code below the screen.
start() {
  T kill-session -t run 2>/dev/null
  T new-session -d -s run -x 90 -y 30 \
    "env -u UROK_TEXT UROK_AUDIO=off bash --norc --noprofile -c '\"$1\"; echo EXIT=\$?; sleep 600'"
}

# Started on a terminal, the program draws at once; a program without a
# terminal display would draw nothing until its input ends.
start_and_wait() {
  start "$1"
  for _ in $(seq 100); do
    screen | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  if ! screen | grep -q "EXIT="; then
    echo "the programs have no terminal display (nothing drawn while running): skipped"
    exit 77
  fi
  fail "waited for: $2"
}

# Answers the question screens one by one: the answer echoes after the
# prompt, and after Enter the next screen shows the prompt again, empty.
answer_each() {
  local answer=$1 count=$2
  for i in $(seq "$count"); do
    wait_row_end 21 "Введiть номер вiдповiдi:"
    keys "$answer"
    wait_row_end 21 "Введiть номер вiдповiдi:  $answer"
    enter
    [ "$i" -lt "$count" ] || break
  done
}

# ---- infotest_a ----
start_and_wait "$infotest" "ВАШЕ ПРIЗВИЩЕ"
[ "$(row 15)" = "              ВАШЕ ПРIЗВИЩЕ" ] || fail "surname prompt on row 15"
keys "Petrenko"
enter
wait_for "<E  n  t  e  r>"
[ "$(row 3)" = "              Загальноосвiтня школа I-III ступеня N57" ] || fail "institution line"
[ "$(row 13)" = "                      I семестр 2004-2005 н/р" ] || fail "school year line"
# The two words and the Enter line blink; the instruction lines do not.
blinking=$(blinking_rows)
for n in 7 8 25; do
  grep -qx "$n" <<<"$blinking" || fail "row $n does not blink"
done
for n in 3 22 23; do
  ! grep -qx "$n" <<<"$blinking" || fail "row $n blinks"
done
enter
wait_for "П  и  т  а  н  н  я   - 1"
# The blue band on the right is only ever erased in blue (on the title page
# already), never written, and capture-pane leaves out erased cells after a
# row's last written one: the model terminal checks every cell's colours
# (testrunner/tests/terminal_frames_test.cpp).
coloured=$(T capture-pane -p -e -t run)
for sgr in "[45m" "[46m" "[42m" "[47m"; do
  grep -qF -- "$sgr" <<<"$coloured" || fail "question screen without colour $sgr"
done
answer_each 2 36
wait_for "Результат тестування"
[ "$(row 9)" = "                   Правильних вiдповiдей     -   15      41.67 %" ] || fail "correct answers row"
[ "$(row 11)" = "                       Petrenko" ] || fail "surname row"
[ "$(row 13)" = "           Оцiнка -   5 балiв" ] || fail "grade row"
enter
wait_for "EXIT=0"
screen | grep -qF "Результат тестування" || fail "the result screen did not stay"

# ---- pedtest ----
start_and_wait "$pedtest" "Д и д а к т и к а"
[ "$(row 19)" = "                          Т е х н о л о г i я" ] || fail "notion lines"
enter
wait_for "П  и  т  а  н  н  я   - 1"
answer_each 1 21
wait_for "Результат тестування"
[ "$(row 7)" = "                       Всього запитань  - 21" ] || fail "question total row"
[ "$(row 9)" = "                   Правильних вiдповiдей     -    7      33.33 %" ] || fail "total row"
[ "$(row 11)" = "                       Дидактика     -   7     100.00 %" ] || fail "didactics row"
[ "$(row 12)" = "                       Методика      -   0      0.00 %" ] || fail "methodology row"
enter
wait_for "EXIT=0"

echo "test runs through a terminal: all checks passed"
