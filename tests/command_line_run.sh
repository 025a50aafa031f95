#!/usr/bin/env bash
# Every installed program's command line, as processes: --help (English and
# Ukrainian by the locale), --version, and arguments that are refused with
# exit code 64 before anything starts.
#
#   command_line_run.sh BINDIR VERSION PROGRAM...
set -u
bin=$1
version=$2
shift 2
programs="$*"
[ -n "$programs" ] || { echo "usage: command_line_run.sh BINDIR VERSION PROGRAM..."; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# run PROGRAM [ARG...]: runs it headless with answers waiting on standard
# input (a test that started would take them and show a screen) and a results
# journal that a started test would write; sets $code, $tmp/out, $tmp/err.
run() {
  local program=$1
  shift
  rm -f "$tmp/journal.csv"
  yes 1 | head -n 60 | env UROK_TEXT=dump UROK_FAST=1 UROK_GRAPHICS=png UROK_AUDIO=off \
    UROK_RESULTS="$tmp/journal.csv" UROK_SHOTS="$tmp/shots" ${LOCALE_ENV:-LANG=C} \
    timeout 20 "$bin/$program" "$@" >"$tmp/out" 2>"$tmp/err"
  code=$?
}

for program in $programs; do
  # --help, in each language the locale asks for.
  while IFS='|' read -r locale heading; do
    LOCALE_ENV=$locale run "$program" --help
    [ "$code" = 0 ] || fail "$program --help ($locale): exit $code"
    head -n1 "$tmp/out" | grep -q "^$program - .*(urok $version)\$" ||
      fail "$program --help ($locale): first line: $(head -n1 "$tmp/out")"
    grep -qx "$heading" "$tmp/out" || fail "$program --help ($locale): no '$heading'"
    iconv -f UTF-8 -t UTF-8 "$tmp/out" >/dev/null 2>&1 || fail "$program --help ($locale): not UTF-8"
    [ -s "$tmp/err" ] && fail "$program --help ($locale): wrote to stderr: $(cat "$tmp/err")"
    [ -e "$tmp/journal.csv" ] && fail "$program --help ($locale): a test ran and wrote the journal"
  done <<'TABLE'
LANG=C|Exit codes:
LANG=en_GB.UTF-8|Exit codes:
LANG=uk_UA.UTF-8|Коди завершення:
LC_ALL=C LANG=uk_UA.UTF-8|Exit codes:
LC_MESSAGES=uk_UA.UTF-8 LANG=C|Коди завершення:
LC_ALL=uk_UA.UTF-8 LANG=C|Коди завершення:
TABLE
  [ "$program" = urok-results ] || grep -q '^  255 ' "$tmp/out" || fail "$program --help: no exit code 255"

  # The command line is read before the settings: help works whatever they say.
  UROK_TEXT=bogus UROK_SEED=x run "$program" --help
  [ "$code" = 0 ] || fail "$program --help with a bad setting: exit $code"

  run "$program" --version
  [ "$code" = 0 ] || fail "$program --version: exit $code"
  [ "$(cat "$tmp/out")" = "urok $version" ] || fail "$program --version printed: $(cat "$tmp/out")"

  # Output that cannot be written is an error, not a silent success.
  env LANG=C "$bin/$program" --help >&- 2>"$tmp/err"
  code=$?
  [ "$code" = 74 ] || fail "$program --help with standard output closed: exit $code"
  grep -q "cannot write" "$tmp/err" || fail "$program --help with standard output closed: $(cat "$tmp/err")"
done

# Refused arguments: exit 64, one line on stderr pointing to --help, nothing
# on stdout, no test started.
for program in $programs; do
  while read -r args; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    run "$program" $args
    [ "$code" = 64 ] || fail "$program $args: exit $code, wanted 64"
    [ -s "$tmp/out" ] && fail "$program $args: wrote to stdout: $(head -c 200 "$tmp/out")"
    [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$program $args: stderr is not one line: $(cat "$tmp/err")"
    grep -q -- "--help" "$tmp/err" || fail "$program $args: stderr does not point to --help: $(cat "$tmp/err")"
    [ -e "$tmp/journal.csv" ] && fail "$program $args: a test ran and wrote the journal"
  done <<TABLE
--bogus
-x
--Version
$( [ "$program" = urok-results ] || echo "answers.txt" )
$( [ "$program" = urok-results ] || echo "--help extra" )
TABLE
done

# In Ukrainian the refusal is Ukrainian too.
LOCALE_ENV=LANG=uk_UA.UTF-8 run pedtest --bogus
grep -q 'невідомий аргумент «--bogus»' "$tmp/err" || fail "pedtest --bogus in Ukrainian: $(cat "$tmp/err")"

[ "$fails" = 0 ] && echo "command_line_run: all passed"
exit $((fails > 0))
