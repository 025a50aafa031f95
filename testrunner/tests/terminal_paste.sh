#!/bin/bash
# Escape sequences pasted at an answer prompt, through a real terminal: tmux
# runs infotest_a, the whole escape-sequence table is pasted between typed
# letters, and the typed line on screen must hold just the letters. Then the
# keys around Esc: Alt+1 and an arrow are ignored, a lone Esc erases the line.
#
#   terminal_paste.sh path/to/infotest_a path/to/escape_sequences.tsv
#
# Exits 0 when every check passes, 1 on the first failure (with the screen
# shown), 77 when tmux is missing. Every wait is bounded.
set -u

infotest=${1:?usage: terminal_paste.sh path/to/infotest_a path/to/escape_sequences.tsv}
table=${2:?usage: terminal_paste.sh path/to/infotest_a path/to/escape_sequences.tsv}
session=paste
# shellcheck source=../../tests/tmux_session.sh
source "$(dirname "$0")/../../tests/tmux_session.sh"

prompt="Введiть номер вiдповiдi:"
# Waits up to 10 s until row $1 ends with $2 (trailing blanks aside).
wait_row() {
  for _ in $(seq 100); do
    [[ "$(row "$1")" == *"$2" ]] && return 0
    sleep 0.1
  done
  fail "row $1 is '$(row "$1")', expected it to end with '$2'"
}

# The table's bytes, one sequence after another, as one paste.
count=0
while IFS=$'\t' read -r name bytes _; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  printf '%b' "$bytes" >>"$work/paste.bin"
  count=$((count + 1))
done <"$table"
[ "$count" -ge 40 ] || fail "only $count sequences read from $table"
# Stray controls would act as keys: the table holds only sequences.
if od -An -tx1 -v "$work/paste.bin" | grep -qwE '03|0a'; then fail "the paste holds Ctrl-C or a line feed"; fi

T new-session -d -s paste -x 90 -y 30 \
  "env -u UROK_TEXT UROK_FAST=1 UROK_AUDIO=off bash --norc --noprofile -c '\"$infotest\"; echo EXIT=\$?; sleep 600'"
wait_for "ВАШЕ ПРIЗВИЩЕ"
keys "Petrenko"
enter
wait_for "<E  n  t  e  r>"
enter
wait_for "П  и  т  а  н  н  я   - 1"
wait_row 21 "$prompt"

# The table pasted between "ab" and "c".
keys "ab"
wait_row 21 "$prompt  ab"
T load-buffer -b table "$work/paste.bin"
T paste-buffer -r -b table -t paste
keys "c"
wait_row 21 "$prompt  abc"

# Alt+1 and an arrow key: nothing happens to the line.
T send-keys -t paste M-1 Up Right F1 F5
keys "d"
wait_row 21 "$prompt  abcd"
# A lone Esc erases it, and typing goes on.
T send-keys -t paste Escape
wait_row 21 "$prompt"
keys "2"
wait_row 21 "$prompt  2"
enter
wait_for "П  и  т  а  н  н  я   - 2"

# Ctrl-C still ends the program.
T send-keys -t paste C-c
wait_for "EXIT=255"

echo "escape sequences pasted at an answer prompt: all checks passed ($count sequences)"
