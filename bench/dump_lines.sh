#!/bin/bash
# Time and peak memory of the headless display reading one very long typed
# line: a whole infotest_a run whose surname line is N MB long, for N = 10, 20,
# 40 and 100. Each size is run with this build's program and, when given, with
# a reference build's (e.g. one made from the main branch), the two
# interleaved, ROUNDS times each. Prints one line per run: build, size,
# wall seconds, CPU seconds (user+system), peak RSS in MB, exit code.
#
#   bench/dump_lines.sh [build-dir] [reference-bin-dir]
#   ROUNDS=3 SIZES="10 20 40 100" bench/dump_lines.sh build /work/main/build/bin
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
reference=${2:-}
rounds=${ROUNDS:-2}
sizes=${SIZES:-10 20 40 100}
[ -x "$build/bin/infotest_a" ] || { echo "build infotest_a in $build first"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UROK_TEXT=dump UROK_FAST=1 UROK_AUDIO=off
unset UROK_SHOTS

make_input() {  # $1 = MB: the surname line, the title page, 36 answers, the last Enter
  { head -c $(($1 * 1024 * 1024)) /dev/zero | tr '\0' 'A'; printf '\n\n'
    for _ in $(seq 36); do echo 2; done; echo; } >"$work/in-$1"
}
run() {  # $1 = label, $2 = bin dir, $3 = MB
  local code=0
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$2/infotest_a" <"$work/in-$3" >/dev/null 2>"$work/err" || code=$?
  awk -v label="$1" -v size="$3" -v code="$code" '{
    printf "%-10s %4s MB  wall %7.2f s  cpu %7.2f s  peak RSS %7.1f MB  exit %s\n", label, size, $1, $2 + $3, $4 / 1024, code
  }' "$work/time"
}

for size in $sizes; do make_input "$size"; done
for round in $(seq "$rounds"); do
  echo "== round $round"
  for size in $sizes; do
    if [ -n "$reference" ]; then
      if [ $((round % 2)) -eq 1 ]; then run reference "$reference" "$size"; run this "$build/bin" "$size"
      else run this "$build/bin" "$size"; run reference "$reference" "$size"; fi
    else
      run this "$build/bin" "$size"
    fi
  done
done
