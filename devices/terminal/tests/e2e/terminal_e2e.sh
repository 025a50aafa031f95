#!/bin/bash
# The terminal display through a real terminal: tmux runs the typing demo, keys
# are sent with send-keys, the screen is read with capture-pane.
#
#   terminal_e2e.sh path/to/typing_demo [path/to/frame_replay]
#
# Exits 0 when every check passes, 1 on the first failure (with the screen
# shown), 77 when tmux is missing. Every wait is bounded.
set -u

demo=${1:?usage: terminal_e2e.sh path/to/typing_demo [path/to/frame_replay]}
replay=${2:-}
session=e2e
# shellcheck source=../../../../tests/tmux_session.sh
source "$(dirname "$0")/../../../../tests/tmux_session.sh"
expect_row() {
  local want=$2
  for _ in $(seq 50); do
    [ "$(row "$1")" = "$want" ] && return 0
    sleep 0.1
  done
  fail "row $1 is '$(row "$1")', expected '$want'"
}

# One run of the demo in a shell, recording the terminal modes before and
# after and the exit code.
cat >"$work/run.sh" <<EOF
stty -g >"$work/stty.before"
"$demo"
echo "EXIT=\$?"
stty -g >"$work/stty.after"
EOF

# An 80x24 terminal first: tmux does not grow on request, so the notice shows.
T new-session -d -s e2e -x 80 -y 24 -e LANG=C.UTF-8 "bash --norc --noprofile"
T send-keys -t e2e "bash $work/run.sh" Enter
wait_for "Please enlarge the terminal to 80×25"
screen | grep -qF "Збільшіть вікно терміналу до 80×25" || fail "no Ukrainian notice"
T resize-window -t e2e -x 90 -y 30
wait_for "Прiзвище:"

# Stopped from outside (SIGTSTP): the terminal modes go back to the shell's
# while it is stopped; continued (SIGCONT): raw again, the screen repainted,
# and keys typed while it was stopped are read.
tty=$(T display -p -t e2e '#{pane_tty}')
pid=$(pgrep -t "${tty#/dev/}" -f typing_demo | head -1)
[ -n "$pid" ] || fail "no demo process on $tty"
kill -TSTP "$pid"
for _ in $(seq 50); do
  [ "$(awk '{print $3}' "/proc/$pid/stat")" = T ] && break
  sleep 0.1
done
[ "$(awk '{print $3}' "/proc/$pid/stat")" = T ] || fail "the demo did not stop"
[ "$(stty -F "$tty" -g)" = "$(cat "$work/stty.before")" ] || fail "modes not restored while stopped"
T send-keys -t e2e -l "zz"
kill -CONT "$pid"
expect_row 3 "    Прiзвище: zz"
stty -F "$tty" | grep -q -- "-icanon" || fail "not raw again after SIGCONT"
T send-keys -t e2e BSpace BSpace
expect_row 3 "    Прiзвище:"

# Colours: black on cyan heading, yellow on blue window.
colours=$(T capture-pane -p -e -t e2e)
for sgr in "[30m" "[46m" "[93m" "[44m"; do
  grep -qF -- "$sgr" <<<"$colours" || fail "colour code $sgr missing"
done

# Typing wraps in the 20-column window; Backspace goes back across the wrap.
T send-keys -t e2e -l "Abcdefghijklmnopqrstuvwxyz"
expect_row 3 "    Прiзвище: Abcdefghij"
expect_row 4 "    klmnopqrstuvwxyz"
for _ in $(seq 17); do T send-keys -t e2e BSpace; done
expect_row 3 "    Прiзвище: Abcdefghi"
expect_row 4 ""
# Esc erases the whole line; then a Cyrillic surname and Enter.
T send-keys -t e2e Escape
expect_row 3 "    Прiзвище:"
T send-keys -t e2e -l "Бондар"
T send-keys -t e2e Enter
wait_for "Ви ввели: Бондар"
colours=$(T capture-pane -p -e -t e2e)
grep -qF -- "[5m" <<<"$colours" || fail "no blinking text"
grep -qF -- "[41m" <<<"$colours" || fail "no red background"

# Ctrl-C at the last wait: "^C", exit code 255, the terminal as it was.
T send-keys -t e2e C-c
wait_for "EXIT=255"
screen | grep -qF "^C" || fail "no ^C"
# The last screen stays and the shell goes on below its 25 rows.
exit_row=$(screen | grep -n "EXIT=255" | cut -d: -f1)
[ "$exit_row" -gt 25 ] || fail "the shell wrote on row $exit_row, inside the screen"
screen | grep -qF "Ви ввели: Бондар" || fail "the last screen did not stay"
for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"

# A second run that ends normally: exit code 0, modes unchanged again.
rm -f "$work/stty.after"
T send-keys -t e2e "clear; bash $work/run.sh" Enter
wait_for "Прiзвище:"
T send-keys -t e2e -l "Ok"
T send-keys -t e2e Enter
wait_for "Ви ввели: Ok"
T send-keys -t e2e Enter
wait_for "EXIT=0"
for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed after a normal end"

# A write beyond the file size limit: the shot at the first keyboard wait
# raises SIGXFSZ. The terminal comes back as it was, and the shell sees the
# program killed by that signal (128 + 25).
cat >"$work/xfsz.sh" <<EOF
stty -g >"$work/stty.before"
( ulimit -f 0; UROK_SHOTS="$work/shots" exec "$demo" )
echo "EXIT=\$?"
stty -g >"$work/stty.after"
EOF
mkdir -p "$work/shots"
rm -f "$work/stty.after"
T send-keys -t e2e "clear; bash $work/xfsz.sh" Enter
wait_for "EXIT=153"
for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed after SIGXFSZ"

# A signal the program has no use for (SIGUSR1): the same.
rm -f "$work/stty.after"
T send-keys -t e2e "clear; bash $work/run.sh" Enter
wait_for "Прiзвище:"
pid=$(pgrep -t "${tty#/dev/}" -f typing_demo | head -1)
[ -n "$pid" ] || fail "no demo process on $tty"
kill -USR1 "$pid"
wait_for "EXIT=138"
for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed after SIGUSR1"

# The terminal closed under the program (the tmux session killed): the shell
# sends SIGHUP, and the program's reads of the terminal end. Which comes first
# is a race; the program must end as SIGHUP does (129) either way. The script
# outlives the hang-up to write down the code, with a builtin: a command it
# started now would get the SIGHUP that follows.
cat >"$work/hup.sh" <<EOF
trap 'true' HUP
"$demo"
echo \$? >"$work/hup.\$1"
EOF
for i in $(seq 8); do
  T new-session -d -s "hup$i" -x 90 -y 30 -e LANG=C.UTF-8 -e UROK_AUDIO=off "bash --norc --noprofile"
  T send-keys -t "hup$i" "bash $work/hup.sh $i" Enter
  for _ in $(seq 100); do
    T capture-pane -p -t "hup$i" | grep -qF "Прiзвище:" && break
    sleep 0.1
  done
  T capture-pane -p -t "hup$i" | grep -qF "Прiзвище:" || fail "hang-up run $i: the demo did not start"
  T kill-session -t "hup$i"
  for _ in $(seq 100); do [ -s "$work/hup.$i" ] && break; sleep 0.1; done
  [ "$(cat "$work/hup.$i" 2>/dev/null)" = 129 ] ||
    fail "hang-up run $i: exit code '$(cat "$work/hup.$i" 2>/dev/null)', expected 129"
done

# The encoder's frames for a run of random edits, shown by tmux, read back
# exactly as the screen they were made from.
if [ -n "$replay" ]; then
  "$replay" "$work/expected.txt" >"$work/frames.bin" || fail "frame_replay failed"
  # As the display sends them: no output processing (a line feed stays one).
  T new-session -d -s replay -x 90 -y 30 "stty -opost; cat $work/frames.bin; touch $work/replayed; sleep 60"
  for _ in $(seq 100); do [ -e "$work/replayed" ] && break; sleep 0.1; done
  sleep 0.2
  T capture-pane -p -t replay | head -25 | sed 's/ *$//' >"$work/got.txt"
  diff "$work/expected.txt" "$work/got.txt" >"$work/diff.txt" || {
    echo "FAIL: replayed frames differ from the screen"; cat "$work/diff.txt"; exit 1; }
fi

echo "terminal end-to-end: all checks passed"
