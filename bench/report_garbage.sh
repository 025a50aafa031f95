#!/usr/bin/env bash
# Reading a garbled journal: LINES lines (default 4000), each a record torn
# inside a quoted surname, so a quote stays open on every line. Prints the
# wall time of urok-results over it, ROUNDS times (default 3); give two
# binaries to compare them, interleaved.
#
#   bench/report_garbage.sh BIN [BIN2] [LINES] [ROUNDS]
set -euo pipefail
bins=("$1")
shift
if [ $# -gt 0 ] && [ -x "$1" ]; then bins+=("$1"); shift; fi
lines=${1:-4000}
rounds=${2:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  echo "time,host,program,school_year,surname,status,asked,correct,percent,mark,didactics,methodology,technology,answers,ticket"
  for ((i = 0; i < lines; i++)); do
    printf '2026-12-16T10:%02d:00+02:00,lab-01,infotest_a,2004-2005,"Torn %d\n' $((i % 60)) "$i"
  done
} >"$tmp/garbled.csv"
for ((r = 1; r <= rounds; r++)); do
  for b in "${bins[@]}"; do
    start=$(date +%s.%N)
    "$b" "$tmp/garbled.csv" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v b="$b" -v n="$lines" -v s="$start" -v e="$end" 'BEGIN { printf "%s  %d lines  %.3f s\n", b, n, e - s }'
  done
done
