#!/bin/bash
# Renders every manual page with man-db and groff and fails on any warning,
# and checks there is a page for each installed program.
#
#   man_test.sh MAN_DIR PROGRAM...   (the built pages: MAN_DIR/man1/*.1, man7/*.7)
#
# Exits 0 when every page is clean, 1 on a warning, 77 without man.
set -u
dir=${1:?usage: man_test.sh MAN_DIR PROGRAM...}
shift
[ $# -gt 0 ] || { echo "usage: man_test.sh MAN_DIR PROGRAM..."; exit 2; }
command -v man >/dev/null || { echo "man (man-db) is not installed: skipped"; exit 77; }
command -v groff >/dev/null || { echo "groff is not installed: skipped"; exit 77; }
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

for program in "$@"; do
  [ -f "$dir/man1/$program.1" ] || fail "no page for $program"
done
[ -f "$dir/man7/urok.7" ] || fail "no urok(7)"

for page in "$dir"/man1/*.1 "$dir"/man7/*.7 "$dir"/man1/*.1.gz "$dir"/man7/*.7.gz; do
  [ -e "$page" ] || continue
  # man --warnings turns on groff's warnings; anything on stderr is one.
  # A wide and a narrow terminal, since line breaking can warn at either.
  for width in 80 60; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=$width MAN_KEEP_FORMATTING=0 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page") at $width columns: $warnings"
  done
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q '^NAME' <<<"$text" || fail "$(basename "$page") renders no NAME section"
  grep -q '@' <<<"$text" && fail "$(basename "$page") has an unfilled @VARIABLE@: $(grep '@' <<<"$text" | head -n1)"
done
# The compressed pages are what gets installed: made without name or time.
for gz in "$dir"/man1/*.gz "$dir"/man7/*.gz; do
  [ -e "$gz" ] || continue
  gzip -lv "$gz" >/dev/null 2>&1 || fail "$gz is not gzip"
  [ "$(od -An -tu1 -j4 -N4 "$gz" | tr -d ' \n')" = 0000 ] || fail "$gz carries a time stamp"
  (( $(od -An -tu1 -j3 -N1 "$gz") & 8 )) && fail "$gz carries a file name"
done

[ "$fails" = 0 ] && echo "man_test: all pages clean"
exit $((fails > 0))
