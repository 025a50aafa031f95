#!/usr/bin/env bash
# Runs the real programs with settings they cannot use, and with a shot that
# cannot be saved. Usage: settings_run.sh BINDIR
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# expect CODE STDERR_PATTERN PROGRAM [VAR=VALUE...]: runs PROGRAM headless with
# the variables and no input, then checks its exit code and standard error.
expect() {
  local want=$1 pattern=$2 program=$3
  shift 3
  env UROK_TEXT=dump UROK_FAST=1 UROK_GRAPHICS=png UROK_AUDIO=off "$@" \
    timeout 20 "$bin/$program" </dev/null >"$tmp/out" 2>"$tmp/err"
  local got=$?
  [ "$got" = "$want" ] || fail "$program $*: exit $got, wanted $want; stderr: $(cat "$tmp/err")"
  grep -q -- "$pattern" "$tmp/err" || fail "$program $*: stderr lacks '$pattern': $(cat "$tmp/err")"
}

touch "$tmp/plain"
for program in infotest_a pedtest ticketdraw pcpicture rings; do
  expect 64 'UROK_SEED="abc"' $program UROK_SEED=abc
  expect 64 UROK_SEED $program UROK_SEED=99999999999999999999
  expect 64 UROK_SEED $program UROK_SEED=4294967301
  expect 64 UROK_TEXT $program UROK_TEXT=bogus
  expect 64 UROK_GRAPHICS $program UROK_GRAPHICS=bogus
  expect 64 UROK_AUDIO $program UROK_AUDIO=bogus
  expect 64 UROK_SHOTS $program UROK_SHOTS="$tmp/plain/shots"
  # Refused before anything was shown.
  [ -s "$tmp/out" ] && fail "$program: printed a screen despite a bad setting"
done

# A shot that cannot be saved (its name is taken by a folder) is reported once
# at the end, and a run that would have ended with 0 ends with 74.
mkdir -p "$tmp/shots/001-text.txt"
printf 'Ivan\n\n' | env UROK_TEXT=dump UROK_FAST=1 UROK_SHOTS="$tmp/shots" timeout 20 "$bin/infotest_a" \
  >"$tmp/out" 2>"$tmp/err"
code=$?
[ "$code" = 2 ] || fail "infotest_a with a lost shot and input ending: exit $code, wanted 2"
grep -q 'could not be saved.*001-text.txt' "$tmp/err" || fail "lost text shot not reported: $(cat "$tmp/err")"
[ "$(grep -c 'could not be saved' "$tmp/err")" = 1 ] || fail "lost shots reported more than once"

rm -rf "$tmp/shots"; mkdir -p "$tmp/shots/001-graphics.png"
env UROK_GRAPHICS=png UROK_SHOTS="$tmp/shots" timeout 20 "$bin/pcpicture" >"$tmp/out" 2>"$tmp/err"
code=$?
[ "$code" = 74 ] || fail "pcpicture with a lost shot: exit $code, wanted 74"
grep -q 'could not be saved.*001-graphics.png' "$tmp/err" || fail "lost picture shot not reported: $(cat "$tmp/err")"

[ "$fails" = 0 ] && echo "settings_run: all passed"
exit $((fails > 0))
