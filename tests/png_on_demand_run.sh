#!/usr/bin/env bash
# The programs start without libpng and zlib, and open them for their first
# PNG shot: a run that saves no picture never loads them. The dynamic
# loader's own log (LD_DEBUG=files) tells which libraries a run loaded.
#
#   png_on_demand_run.sh BINDIR
set -u
bin=${1:?usage: png_on_demand_run.sh BINDIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# run NAME PROGRAM [VAR=VALUE...]: runs PROGRAM headless through a whole test
# (surname, 36 answers) or picture, logging what it loads to $tmp/NAME.*.
run() {
  local name=$1 program=$2
  shift 2
  { echo Ivan; echo; yes 2 | head -n 40; } |
    env -u UROK_SHOTS UROK_TEXT=dump UROK_FAST=1 UROK_GRAPHICS=png UROK_AUDIO=off "$@" \
      LD_DEBUG=files LD_DEBUG_OUTPUT="$tmp/$name" timeout 20 "$bin/$program" >/dev/null 2>"$tmp/$name.err"
  local code=$?
  [ "$code" = 0 ] || fail "$name: exit $code: $(cat "$tmp/$name.err")"
}

# loaded NAME LIBRARY: whether the run NAME loaded LIBRARY.
loaded() { cat "$tmp/$1".[0-9]* 2>/dev/null | grep -q "file=$2"; }

for program in infotest_a pcpicture; do
  run "$program-plain" "$program"
  ls "$tmp/$program-plain".[0-9]* >/dev/null 2>&1 || fail "$program: the loader wrote no log"
  loaded "$program-plain" libpng && fail "$program loaded libpng without a shot to save"
  loaded "$program-plain" libz && fail "$program loaded zlib without a shot to save"

  run "$program-shots" "$program" UROK_SHOTS="$tmp/shots-$program"
  loaded "$program-shots" libpng || fail "$program saved shots without loading libpng"
  ls "$tmp/shots-$program"/001-*.png >/dev/null 2>&1 || fail "$program saved no picture: $(ls "$tmp/shots-$program")"
done

[ "$fails" = 0 ] && echo "png_on_demand_run: all passed"
exit $((fails > 0))
