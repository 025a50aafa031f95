#!/usr/bin/env bash
# The browser edition's figures: first screen and main-thread CPU while a
# question waits, each against a blank page served the same way (web/serve.mjs,
# its caching headers), in interleaved rounds; and the size of the site
# gzipped. Builds the site if needed (web/build.sh).
#
#   bench/web.sh [BUILD_DIR] [ROUNDS] [IDLE_SECONDS]   (default build-web, 5 rounds, 10 s)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-web}
rounds=${2:-5}
idle=${3:-10}
"$here/web/build.sh" "$build" >/dev/null
site=$build/site
node_dir=$build/bench-node
mkdir -p "$node_dir"
if ! cmp -s "$here/web/tests/package-lock.json" "$node_dir/package-lock.json"; then
  cp "$here/web/tests/package.json" "$here/web/tests/package-lock.json" "$node_dir/"
  (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
cp "$here/bench/web_first_screen.mjs" "$node_dir/"

serve=$(mktemp -d)
cp -r "$site"/. "$serve/"
printf '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>blank</title></head><body></body></html>\n' >"$serve/blank.html"
node "$here/web/serve.mjs" "$serve" 0 >"$serve/.url" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$serve"' EXIT
for _ in $(seq 50); do [ -s "$serve/.url" ] && break; sleep 0.1; done

# The whole site, and what a served page loads (all but urok-wasm.*.js, which
# only a page opened from a folder takes instead of urok.wasm).
total=0
served=0
for f in "$site"/*; do
  n=$(gzip -9c "$f" | wc -c)
  total=$((total + n))
  case $(basename "$f") in urok-wasm.*.js) ;; *) served=$((served + n)) ;; esac
done
echo "Measured on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "site gzipped (all ten programs, page, icon): $total bytes, of which a served page loads $served;" \
  "urok.js $(stat -c %s "$site"/urok.*.js) bytes, urok.wasm $(stat -c %s "$site"/urok.*.wasm) bytes unpacked"
node "$node_dir/web_first_screen.mjs" "${CHROMIUM:-/usr/bin/chromium}" "$(cat "$serve/.url")" "$rounds" "$idle"
