#!/usr/bin/env bash
# The browser edition in headless Chromium (browser_check.mjs, then
# a11y_check.mjs for input, focus, loading, leaving, contrast and motion, and
# twin_check.mjs for the screen's twin on a phone), with what the
# page must show worked out by the native programs: infotest_a's and
# ticketdraw's last screens for the same keys (dump display), and pcpicture's
# and rings' pictures (PNG shots); then the screen's scaling and blink
# (screen_check.mjs). Exits 77 (skipped) only when Chromium
# cannot start, or node, npm or the registry for puppeteer-core is missing.
#
#   browser_test.sh SITE_DIR NATIVE_BIN_DIR OUT_DIR
set -euo pipefail
site=$(cd "$1" && pwd)
bin=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "no chromium at $chromium: browser tests skipped"; exit 77; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "no node/npm: browser tests skipped"; exit 77; }
for p in infotest_a ticketdraw pcpicture rings; do
  [ -x "$bin/$p" ] || { echo "FAIL: the native $bin/$p is needed for the expected screens"; exit 1; }
done
# The site's files carry their content's hash in their names (urok.HASH.js).
for f in index.html 'urok.*.js' 'urok.*.wasm' 'urok-wasm.*.js'; do
  compgen -G "$site/$f" >/dev/null || { echo "FAIL: no $f in $site"; exit 1; }
done

mkdir -p "$out"
# puppeteer-core, pinned by the lock file, installed once; never a browser download.
if ! cmp -s "$here/package-lock.json" "$out/package-lock.json" || [ ! -d "$out/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$out/"
  if ! (cd "$out" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error); then
    echo "npm ci failed (no registry?): browser tests skipped"
    exit 77
  fi
fi
cp "$here/harness.mjs" "$here/browser_check.mjs" "$here/a11y_check.mjs" "$here/twin_check.mjs" "$here/screen_check.mjs" \
  "$out/"

# The native programs with the same keys.
answers=()
for i in $(seq 1 36); do answers+=($(( (i * 7) % 4 + 1 ))); done
infotest=$(printf 'Шевченко\n\n%s\n\n' "$(printf '%s\n' "${answers[@]}")" | UROK_TEXT=dump UROK_FAST=1 "$bin/infotest_a")
seed=20261216
ticket=$(printf '\n\nПетренко\n\n\nn\n' | UROK_TEXT=dump UROK_GRAPHICS=png UROK_FAST=1 UROK_SEED=$seed "$bin/ticketdraw")
rm -rf "$out/shots-pc" "$out/shots-rings"
UROK_GRAPHICS=png UROK_SHOTS="$out/shots-pc" "$bin/pcpicture"
echo | UROK_GRAPHICS=png UROK_SHOTS="$out/shots-rings" "$bin/rings"

# The site from a local server.
node "$here/../serve.mjs" "$site" 0 >"$out/server.txt" 2>&1 &
server=$!
profile=$(mktemp -d)
profile2=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$profile" "$profile2"' EXIT
for _ in $(seq 50); do [ -s "$out/server.txt" ] && break; sleep 0.1; done
url=$(head -n1 "$out/server.txt")
[[ $url == http://127.0.0.1:* ]] || { echo "FAIL: the server did not start: $(cat "$out/server.txt")"; exit 1; }

node -e '
const [chromium, site, url, profile, answers, infotest, ticket, seed, pc, rings] = process.argv.slice(1);
console.log(JSON.stringify({ chromium, site, url, userDataDir: profile, answers: answers.split(" ").map(Number),
  infotest, ticket, seed: Number(seed), pcpicture_png: pc, rings_png: rings }));
' "$chromium" "$site" "$url" "$profile" "${answers[*]}" "$infotest" "$ticket" "$seed" \
  "$out/shots-pc/001-graphics.png" "$out/shots-rings/001-graphics.png" >"$out/config.json"
status=0
node "$out/browser_check.mjs" "$out/config.json" || status=$?
# The accessibility checks in a profile of their own (the page remembers the
# blinking switch).
sed "s|\"userDataDir\":\"$profile\"|\"userDataDir\":\"$profile2\"|" "$out/config.json" >"$out/config-a11y.json"
node "$out/a11y_check.mjs" "$out/config-a11y.json" || { s=$?; [ "$status" -ne 0 ] && [ "$status" -ne 77 ] || status=$s; }
# The screen's twin on a phone, in the first profile (browser_check is done
# with it).
node "$out/twin_check.mjs" "$out/config.json" || { s=$?; [ "$status" -ne 0 ] && [ "$status" -ne 77 ] || status=$s; }
# The screen's size, sharpness and blink.
node "$out/screen_check.mjs" "$out/config.json" || { s=$?; [ "$status" -ne 0 ] && [ "$status" -ne 77 ] || status=$s; }
exit "$status"
