#!/usr/bin/env bash
# Makes every picture the teacher's guides show, from the real programs and
# their own shot writer (UROK_SHOTS), into docs/images/:
#
#   docs/make-screenshots.sh [BUILD_DIR]     (default: build; built if need be)
#
# - graphics screens: the shot writer's NNN-graphics.png as they are;
# - text screens: the shot writer's NNN-text.png where the build writes one;
#   otherwise the NNN-text.txt shot of the same screen drawn as plain light
#   text on black (headless Chromium), so the guide always has a picture;
# - the results report: urok-results --html drawn by headless Chromium; its
#   text form goes to images/report.txt.
# Runs are scripted (headless, no pauses, fixed seed), so the pictures come out
# the same every time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "${1:-$root/build}")
bin=$build/bin
images=$here/images
mkdir -p "$images"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ ! -x "$bin/infotest_a" ] || [ ! -x "$bin/urok-results" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" >/dev/null
fi

browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
[ -n "$browser" ] || { echo "make-screenshots.sh needs chromium (apt-get install chromium)" >&2; exit 1; }

# run NAME PROGRAM [VAR=VALUE...] < input: a headless run with shots in
# $tmp/NAME and every result in the journal $tmp/journal.csv.
run() {
  local name=$1 program=$2
  shift 2
  rm -rf "${tmp:?}/$name"
  env -i PATH="$PATH" HOME="$tmp" UROK_TEXT=dump UROK_GRAPHICS=png UROK_AUDIO=off UROK_FAST=1 \
    UROK_SHOTS="$tmp/$name" UROK_RESULTS="$tmp/journal.csv" "$@" "$bin/$program" >/dev/null 2>&1 || true
}

# text_shot NAME NNN OUT: the picture of text shot NNN of run NAME.
text_shot() {
  local dir=$tmp/$1 n=$2 out=$images/$3
  if [ -f "$dir/$n-text.png" ]; then
    cp "$dir/$n-text.png" "$out"
  else
    # The text shot as a page: 80×25 characters, light grey on black.
    {
      printf '<!DOCTYPE html><meta charset="utf-8"><style>body{margin:0;background:#000}'
      printf 'pre{margin:8px;color:#c0c0c0;font:16px/18px "DejaVu Sans Mono",monospace}</style><pre>'
      sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' "$dir/$n-text.txt"
      printf '</pre>'
    } >"$tmp/text.html"
    "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
      --window-size=790,466 --screenshot="$out" "file://$tmp/text.html" >/dev/null 2>&1
  fi
  echo "$out"
}
graphics_shot() {
  cp "$tmp/$1/$2-graphics.png" "$images/$3"
  echo "$images/$3"
}
# The number of the last shot of run NAME.
last_shot() { ls "$tmp/$1" | sort | tail -n1 | cut -c1-3; }

# answers N...: one answer per line.
answers() { printf '%s\n' "$@"; }

# An informatics test: surname, title page, 36 answers, the closing Enter.
{ printf 'Шевченко Тарас\n\n'; answers 2 3 2 4 2 2 3 1 4 2 1 2 3 2 1 2 2 4 1 3 2 3 2 2 1 4 3 2 1 2 3 4 1 2 3 1; echo; } |
  run infotest infotest_a
text_shot infotest 001 infotest-surname.png
text_shot infotest 002 infotest-title.png
text_shot infotest 003 infotest-question.png
text_shot infotest "$(last_shot infotest)" infotest-result.png

# More pupils of the same lab, for the report.
for pupil in "Коваленко Олена:1" "Бондар Іван:2" "Ткачук Марія:3" "Мельник Петро:4"; do
  name=${pupil%:*}
  k=${pupil#*:}
  { printf '%s\n\n' "$name"; for i in $(seq 36); do echo $(((i * k) % 4 + 1)); done; echo; } | run other infotest_a
done

# The pedagogy test: title page, 21 answers, the closing Enter.
{ echo; answers 1 2 3 1 2 3 1 2 3 2 2 3 1 1 3 1 2 3 3 2 1; echo; } | run pedtest pedtest
text_shot pedtest 001 pedtest-title.png
text_shot pedtest 002 pedtest-question.png
text_shot pedtest "$(last_shot pedtest)" pedtest-result.png

# The ticket draw: both title screens, one pupil, no second one.
printf '\n\nШевченко\n\n\nN\n' | run ticketdraw ticketdraw UROK_SEED=2026
graphics_shot ticketdraw 001 ticketdraw-title-1.png
graphics_shot ticketdraw 002 ticketdraw-title-2.png
text_shot ticketdraw "$(ls "$tmp/ticketdraw" | grep -- '-text\.txt$' | sed -n 3p | cut -c1-3)" ticketdraw-ticket.png

# The pictures.
run pcpicture pcpicture
graphics_shot pcpicture "$(last_shot pcpicture)" pcpicture.png
echo | run rings rings
graphics_shot rings 001 rings.png

# The report: as text, and the HTML page as Chromium shows it. The journal
# gets a lab's name and every record one PC's name, as a real lab would have.
sed -E '2,$ s/^([^,]*),[^,]*,/\1,pc-07,/' "$tmp/journal.csv" >"$tmp/lab-7a.csv"
cd "$tmp"
"$bin/urok-results" lab-7a.csv | sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]+[+-][0-9:]+|[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]+/…/g' \
  >"$images/report.txt" 2>/dev/null || true
echo "$images/report.txt"
"$bin/urok-results" --html report.html lab-7a.csv >/dev/null
"$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
  --window-size=1000,1300 --screenshot="$images/report.png" "file://$tmp/report.html" >/dev/null 2>&1
echo "$images/report.png"
