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
coloured=$(T capture-pane -p -e -t run)
for n in 7 8 25; do
  sed -n "${n}p" <<<"$coloured" | grep -qF -- "[5m" || fail "row $n does not blink"
done
for n in 3 22 23; do
  ! sed -n "${n}p" <<<"$coloured" | grep -qF -- "[5m" || fail "row $n blinks"
done
enter
wait_for "П  и  т  а  н  н  я   - 1"
coloured=$(T capture-pane -p -e -t run)
for sgr in "[45m" "[46m" "[42m" "[47m" "[44m"; do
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
