#!/bin/bash
# CPU time of the headless display reading one very long typed line, against
# `wc -c` reading the same bytes.
#
# The input is a whole infotest_a run whose surname line is N MB of 'a' (made
# on the fly by head and tr, whose own CPU is not counted), then Enter, the
# title page, 36 answers and the last Enter. The same stream goes to `wc -c`
# and to the program at its surname prompt (UROK_TEXT=dump), the two one after
# the other in each round; only the reading process is timed (user + system
# CPU, and wall). Prints one line per run and the ratio of each pair.
#
#   bench/long_line.sh [build-dir] [MB] [rounds]        (defaults: build 1000 3)
#   UROK_LONG_LINE_PROGRAM=PATH  another build's infotest_a in its place
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
size=${2:-1000}
rounds=${3:-3}
program=${UROK_LONG_LINE_PROGRAM:-$build/bin/infotest_a}
[ -x "$program" ] || { echo "build infotest_a in $build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }
export UROK_TEXT=dump UROK_FAST=1 UROK_AUDIO=off
unset UROK_SHOTS UROK_RESULTS

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

stream() {
  head -c "${size}M" /dev/zero | tr '\0' a
  printf '\n\n'
  for _ in $(seq 36); do echo 2; done
  echo
}
# Prints "CPU-seconds wall-seconds" of the reading process.
timed() {
  stream | /usr/bin/time -f '%U %S %e' -o "$work/time" "$@" >/dev/null
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/time"
}

echo "load average $(cut -d' ' -f1-3 /proc/loadavg); a line of $size MB; $program"
for round in $(seq "$rounds"); do
  read -r wc_cpu wc_wall < <(timed wc -c)
  read -r ours_cpu ours_wall < <(timed "$program")
  awk -v r="$round" -v wc="$wc_cpu" -v wcw="$wc_wall" -v o="$ours_cpu" -v ow="$ours_wall" 'BEGIN {
    printf "round %d: wc -c %.3f s CPU (%.2f s wall), infotest_a %.3f s CPU (%.2f s wall): %.2fx wc -c in CPU\n",
      r, wc, wcw, o, ow, (wc > 0 ? o / wc : 0)
  }'
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
