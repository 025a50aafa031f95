#!/usr/bin/env bash
# A lab sitting end to end: urok-lab (with the browser edition built in) on
# 127.0.0.1 and pupils' pages in headless Chromium (lab_check.mjs), the
# journal it writes against the native programs' own for the same answers.
# Exits 77 (skipped) when Chromium, node or the registry for puppeteer-core
# is missing, or when the site was not built.
#
#   lab_test.sh SITE_DIR BIN_DIR [OUT_DIR]
set -euo pipefail
[ -d "${1:-}" ] || { echo "no site at ${1:-(none)}: lab browser tests skipped"; exit 77; }
site=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
out=${3:-$(dirname "$site")/check}
here=$(cd "$(dirname "$0")" && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "no chromium at $chromium: lab browser tests skipped"; exit 77; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "no node/npm: lab browser tests skipped"; exit 77; }
for f in index.html lab.js urok.js urok.wasm; do
  [ -f "$site/$f" ] || { echo "no $f in $site (the site is not built): lab browser tests skipped"; exit 77; }
done
for p in urok-lab infotest_a infotest_b pedtest; do
  [ -x "$bin/$p" ] || { echo "FAIL: $bin/$p is needed"; exit 1; }
done

mkdir -p "$out"
# puppeteer-core, pinned by the lock file, installed once; never a browser download.
if ! cmp -s "$here/package-lock.json" "$out/package-lock.json" || [ ! -d "$out/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$out/"
  if ! (cd "$out" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error); then
    echo "npm ci failed (no registry?): lab browser tests skipped"
    exit 77
  fi
fi
cp "$here/lab_check.mjs" "$out/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node -e '
const [chromium, site, bin, work] = process.argv.slice(1);
console.log(JSON.stringify({ chromium, site, bin, work }));
' "$chromium" "$site" "$bin" "$work" >"$out/lab-config.json"
node "$out/lab_check.mjs" "$out/lab-config.json"
