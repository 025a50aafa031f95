#!/usr/bin/env bash
# The HTML report in headless Chromium, driven by puppeteer-core: tables,
# charts, the item analysis with its flags, escaping, no console errors, a screenshot and an A4 PDF in OUT_DIR
# (report.png, report.pdf, report-page-N.png). Exits 77 (skipped) without
# chromium, node or an npm registry to install puppeteer-core from.
#
#   html_chromium.sh URESULTS_BINARY TESTS_DIR OUT_DIR
set -euo pipefail
bin=$1
tests=$2
out=$3
chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "no chromium at $chromium: skipped"; exit 77; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "no node/npm: skipped"; exit 77; }

mkdir -p "$out"
# puppeteer-core, pinned by the lock file, installed once into the build folder.
if ! cmp -s "$tests/chromium/package-lock.json" "$out/package-lock.json" || [ ! -d "$out/node_modules/puppeteer-core" ]; then
  cp "$tests/chromium/package.json" "$tests/chromium/package-lock.json" "$out/"
  if ! (cd "$out" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error); then
    echo "npm ci failed (no registry?): skipped"
    exit 77
  fi
fi
cp "$tests/chromium/html_check.mjs" "$out/"
# A page left by an older build may lack the mark of an earlier report.
rm -f "$out/report.html"

"$bin" --html "$out/report.html" "$tests/fixtures/class.csv" "$tests/fixtures/damaged.csv" \
  >"$out/report.txt" 2>"$out/stderr.txt"
pupils=$("$bin" --csv "$tests/fixtures/class.csv" "$tests/fixtures/damaged.csv" 2>/dev/null | tail -n +2 | wc -l)
items=$(sed -n '/^Запитання/,$p' "$out/report.txt" | tail -n +3 | wc -l)
# The item analysis as the CSV gives it: item rows, flagged item rows, programs.
"$bin" --items --csv "$tests/fixtures/class.csv" "$tests/fixtures/damaged.csv" 2>/dev/null | tr -d '\r' >"$out/items.csv"
analysed=$(awk -F, 'NR > 1 && $2 !~ /^TEST/' "$out/items.csv" | wc -l)
flagged=$(awk -F, 'NR > 1 && $2 !~ /^TEST/ && $11 != ""' "$out/items.csv" | wc -l)
programs=$(awk -F, '$2 == "TEST"' "$out/items.csv" | wc -l)
CHROMIUM=$chromium node "$out/html_check.mjs" "$out/report.html" "$out" "$pupils" "$items" "$analysed" "$flagged" "$programs"

# The PDF: A4 pages, and each page as a picture for a look.
if command -v pdfinfo >/dev/null; then
  info=$(pdfinfo "$out/report.pdf")
  grep -Eq 'Page size: +59[45](\.[0-9]+)? x 84[12](\.[0-9]+)? pts \(A4\)' <<<"$info" || { echo "FAIL: PDF is not A4: $info"; exit 1; }
  pages=$(sed -n 's/^Pages: *//p' <<<"$info")
  [ "$pages" -ge 2 ] || { echo "FAIL: the questions do not start a page of their own ($pages pages)"; exit 1; }
  rm -f "$out"/report-page-*.png
  pdftoppm -r 60 -png "$out/report.pdf" "$out/report-page"
  echo "PDF: $pages A4 pages, pictures in $out/report-page-*.png"
fi
