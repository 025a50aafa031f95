#!/bin/bash
# The native programs and urok-lab together, on 127.0.0.1: the same typed
# answers give the same journal record whether the program writes the file
# itself or sends each answer to the sitting; with urok-lab down the answers
# wait in the pupil's spool, and the next run of a program sends them once
# urok-lab is back on the same address.
#
#   lab_client_run.sh BIN_DIR
#
# Exits 0 when every check passes, 1 on a failure, 77 when python3 is missing.
set -u
bin=${1:?usage: lab_client_run.sh BIN_DIR}
command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 77; }
work=$(mktemp -d)
lab_pid=""
cleanup() {
  [ -n "$lab_pid" ] && kill -TERM "$lab_pid" 2>/dev/null && wait "$lab_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
mkdir -m 700 "$work/home"

# Starts urok-lab on PORT (0: any) and sets `port` to the one it listens on.
start_lab() {
  "$bin/urok-lab" --bind 127.0.0.1 --port "$1" --state "$work/state" >"$work/lab.out" 2>"$work/lab.err" &
  lab_pid=$!
  for _ in $(seq 1 100); do
    port=$(sed -n 's/^urok-lab: listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/lab.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  fail "urok-lab did not start: $(cat "$work/lab.err")"
  exit 1
}
stop_lab() {
  kill -TERM "$lab_pid" && wait "$lab_pid"
  lab_pid=""
}

# run PROGRAM RESULTS INPUT_FILE: the program headless, standard error in $work/err.
run() {
  env UROK_TEXT=dump UROK_FAST=1 UROK_AUDIO=off XDG_STATE_HOME="$work/home" UROK_RESULTS="$2" \
    timeout 60 "$bin/$1" <"$3" >/dev/null 2>"$work/err"
}

# The journal's rows, from the program column to the answers column.
rows() {
  python3 - "$1" <<'PY'
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    for row in list(csv.reader(f))[1:]:
        print(",".join(row[2:14]))
PY
}

# answers FILE SURNAME WORD...: a surname, an Enter, the words and the Enter
# that ends the result screen.
answers() {
  local file=$1
  shift
  printf '%s\n' "$@" "" >"$file"
  sed -i '1a\\' "$file"
}

words=()
for i in $(seq 1 36); do words+=("$((i % 4 + 1))"); done
words[4]="два"
start_lab 0
url="http://127.0.0.1:$port/"

answers "$work/petrenko" Петренко "${words[@]}"
answers "$work/koval" Коваль "${words[@]}"
run infotest_a "$work/file.csv" "$work/petrenko"
run infotest_a "$url" "$work/petrenko" || fail "the run with a sitting ended with $?"
[ -s "$work/err" ] && fail "the run with a sitting said: $(cat "$work/err")"
stop_lab
grep -q "^infotest_a,2004-2005,Петренко,completed,36," <<<"$(rows "$work/file.csv")" ||
  fail "the program's own journal lacks the attempt: $(rows "$work/file.csv")"
[ "$(rows "$work/state/journal.csv")" = "$(rows "$work/file.csv")" ] ||
  fail "the sitting's record differs from the program's own:
$(rows "$work/state/journal.csv")
$(rows "$work/file.csv")"

# urok-lab down: the answers wait in the spool.
run infotest_a "$url" "$work/koval"
grep -q "36 answers could not be sent to $url" "$work/err" || fail "no word of the spool: $(cat "$work/err")"
spool="$work/home/urok/lab-spool.jsonl"
[ -s "$spool" ] || fail "nothing in the spool"

# Back on the same address: a run that asks nothing sends them.
start_lab "$port"
run infotest_b "$url" /dev/null
[ -s "$spool" ] && fail "the spool was not sent: $(cat "$work/err")"
stop_lab
grep -q "infotest_a,2004-2005,Коваль,completed,36," <<<"$(rows "$work/state/journal.csv")" ||
  fail "the spooled attempt is not in the journal: $(rows "$work/state/journal.csv")"

[ "$fails" = 0 ] && echo "lab_client_run: all checks passed"
exit $((fails > 0))
