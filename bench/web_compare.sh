#!/usr/bin/env bash
# Two builds of the site side by side (say, before and after a change), in
# interleaved pairs: first screen against a blank page, and the main-thread CPU
# while infotest_a waits for a key, each pair measuring A then B.
#
#   bench/web_compare.sh SITE_A SITE_B [PAIRS]    (default 3 pairs)
# Needs puppeteer-core from a bench/web.sh run (build-web/bench-node).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
pairs=${3:-3}
node_dir=${UROK_BENCH_NODE:-$here/build-web/bench-node}
[ -d "$node_dir/node_modules/puppeteer-core" ] || { echo "run bench/web.sh once first (puppeteer-core in $node_dir)" >&2; exit 1; }
cp "$here/bench/web_first_screen.mjs" "$node_dir/"
measure() {
  local serve
  serve=$(mktemp -d)
  cp -r "$1"/. "$serve/"
  printf '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>blank</title></head><body></body></html>\n' >"$serve/blank.html"
  node "$here/web/serve.mjs" "$serve" 0 >"$serve/.url" &
  local server=$!
  for _ in $(seq 50); do [ -s "$serve/.url" ] && break; sleep 0.1; done
  node "$node_dir/web_first_screen.mjs" "${CHROMIUM:-/usr/bin/chromium}" "$(cat "$serve/.url")" 2 "${UROK_BENCH_IDLE:-10}" | sed "s|^|$2: |"
  kill $server
  rm -rf "$serve"
}
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$pairs"); do
  echo "pair $i"
  measure "$a" A
  measure "$b" B
done
