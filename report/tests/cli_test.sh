#!/usr/bin/env bash
# urok-results as a process: arguments, exit codes, messages on standard error,
# outputs, and journals that are damaged, empty or not text at all.
#
#   cli_test.sh URESULTS_BINARY FIXTURES_DIR
set -u
bin=$1
fixtures=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run ARGS...: runs the program; sets rc, out (stdout file) and err (stderr file).
run() {
  "$bin" "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  out=$tmp/out
  err=$tmp/err
}

expect_rc() {  # expect_rc CODE WHAT
  [ "$rc" = "$1" ] || fail "$2: exit code $rc, expected $1 (stderr: $(head -c 300 "$err"))"
}

one_line_stderr() {  # one_line_stderr WHAT
  [ "$(wc -l <"$err")" = 1 ] || fail "$1: stderr is not one line: $(cat "$err")"
}

# Usage errors: exit 64, one line on stderr, nothing on stdout.
for args in "" "--bogus $fixtures/class.csv" "--since 2026-13-01 $fixtures/class.csv" \
            "--since yesterday $fixtures/class.csv" "--program" "--html" "--html= $fixtures/class.csv"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 64 "args '$args'"
  one_line_stderr "args '$args'"
  [ -s "$out" ] && fail "args '$args': wrote to stdout"
done

run --help
expect_rc 0 "--help"
grep -q 'urok-results \[--program NAME' "$out" || fail "--help prints no usage"

# Journals that cannot be opened: exit 66 and say which.
run "$tmp/missing.csv"
expect_rc 66 "missing journal"
one_line_stderr "missing journal"
grep -q "missing.csv" "$err" || fail "missing journal not named: $(cat "$err")"
run "$tmp"
expect_rc 66 "a folder as journal"
if [ "$(id -u)" != 0 ]; then
  cp "$fixtures/class.csv" "$tmp/locked.csv" && chmod 000 "$tmp/locked.csv"
  run "$tmp/locked.csv"
  expect_rc 66 "unreadable journal"
fi

# A good journal: no message, the report on stdout in UTF-8.
run "$fixtures/class.csv"
expect_rc 0 "class journal"
[ -s "$err" ] && fail "class journal: stderr: $(cat "$err")"
grep -q 'Бондар Іван' "$out" || fail "class journal: pupil missing"
iconv -f UTF-8 -t UTF-8 "$out" >/dev/null || fail "class journal: output is not UTF-8"

# A damaged journal: read what can be read, say how many lines were skipped.
run "$fixtures/damaged.csv"
expect_rc 0 "damaged journal"
grep -q 'damaged.csv: skipped 5 unreadable lines' "$err" || fail "damaged journal: $(cat "$err")"
grep -q 'Мельник' "$out" || fail "damaged journal: the record behind the torn line is lost"

# Several journals at once; a skipped count for each damaged one only.
run "$fixtures/class.csv" "$fixtures/damaged.csv" "$fixtures/empty.csv" "$fixtures/header-only.csv"
expect_rc 0 "several journals"
[ "$(wc -l <"$err")" = 1 ] || fail "several journals: stderr $(cat "$err")"

for name in empty.csv header-only.csv; do
  run "$fixtures/$name"
  expect_rc 0 "$name"
  [ -s "$err" ] && fail "$name: stderr: $(cat "$err")"
done

# Not a journal at all: random bytes, a binary, a very long line.
head -c 200000 /dev/urandom >"$tmp/random.bin"
printf '%*s' 300000 '' | tr ' ' '"' >"$tmp/quotes.csv"
for f in "$tmp/random.bin" "$bin" "$tmp/quotes.csv"; do
  run "$f"
  expect_rc 0 "garbage $(basename "$f")"
  iconv -f UTF-8 -t UTF-8 "$out" >/dev/null || fail "garbage $(basename "$f"): output is not UTF-8"
done

# Bytes that are not UTF-8 in a surname come out as valid UTF-8.
{ head -n 1 "$fixtures/class.csv"
  printf '2026-12-16T10:00:00+02:00,lab-01,infotest_a,2004-2005,Ab\xff\xfe\xc0,completed,1,1,100.00,1,,,,B01:2:1,\r\n'
} >"$tmp/bytes.csv"
run --html "$tmp/bytes.html" "$tmp/bytes.csv"
expect_rc 0 "bad bytes"
iconv -f UTF-8 -t UTF-8 "$out" >/dev/null || fail "bad bytes: text is not UTF-8"
iconv -f UTF-8 -t UTF-8 "$tmp/bytes.html" >/dev/null || fail "bad bytes: HTML is not UTF-8"

# Filters.
run --program infotest_e "$fixtures/class.csv"
grep -q 'infotest_a' "$out" && fail "--program: other programs shown"
grep -q 'infotest_e *Шевченко' "$out" || fail "--program: infotest_e missing"
run --since=2026-12-15 "$fixtures/class.csv"
grep -q 'Бондар' "$out" && fail "--since: older records shown"
grep -q 'Савчук' "$out" || fail "--since: newer records missing"
run --surname 'КОВАЛЕНКО' "$fixtures/class.csv"
[ "$(grep -c 'Коваленко Олена' "$out")" = 2 ] || fail "--surname: $(cat "$out")"
grep -q 'Шевченко' "$out" && fail "--surname: other pupils shown"

# CSV: BOM, CRLF, one line per pupil and program.
run --csv "$fixtures/class.csv"
expect_rc 0 "--csv"
[ "$(head -c 3 "$out" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "--csv: no BOM"
[ "$(grep -c $'\r$' "$out")" = 16 ] || fail "--csv: expected 16 CRLF lines, got $(grep -c $'\r$' "$out")"
grep -q "^infotest_a,\"'=HYPERLINK(\"\"x\"\")\"," "$out" || fail "--csv: formula surname not guarded"
grep -q 'Результати' "$out" && fail "--csv: the text report is printed too"

# HTML: written where asked; a place that cannot be written gives 73.
run --html "$tmp/report.html" "$fixtures/class.csv"
expect_rc 0 "--html"
grep -q '<svg class="marks-chart"' "$tmp/report.html" || fail "--html: no marks chart"
run --html "$tmp/no/such/dir/report.html" "$fixtures/class.csv"
expect_rc 73 "--html into a missing folder"
one_line_stderr "--html into a missing folder"

# Item analysis: the text, the CSV with its documented columns, and journals
# with little or nothing in them.
grep -q -- '--items' <("$bin" --help) || fail "--help does not name --items"
run --items "$fixtures/class.csv"
expect_rc 0 "--items"
grep -q '^Аналіз запитань' "$out" || fail "--items: no item analysis"
grep -q 'Тест: спроб 8; ' "$out" || fail "--items: infotest_a counts every completed attempt: $(grep 'Тест:' "$out")"
grep -q '^  дидактика: спроб 2' "$out" || fail "--items: no pedtest notion figures"
grep -q 'показники ще не показові' "$out" || fail "--items: no note on too few attempts"
grep -q 'Учні: остання' "$out" && fail "--items: the pupils' report is printed too"
run --items --csv "$fixtures/class.csv"
expect_rc 0 "--items --csv"
[ "$(head -c 3 "$out" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "--items --csv: no BOM"
[ "$(head -n 1 "$out" | tail -c +4)" = $'program,item,asked,facility,discrimination,option1,option2,option3,option4,other,flags\r' ] ||
  fail "--items --csv: header $(head -n 1 "$out")"
# One TEST row per program with answers (infotest_2002, _a, _d, _e, pedtest) and three for pedtest's notions.
[ "$(grep -c '^[a-z0-9_]*,TEST' "$out")" = 8 ] || fail "--items --csv: TEST rows $(grep ',TEST' "$out")"
grep -q '^infotest_e,B36#2,1,' "$out" || fail "--items --csv: the second asking of B36 missing"
awk -F, 'NR > 1 && NF != 11 { exit 1 }' "$out" || fail "--items --csv: a row without 11 fields"
for f in "$fixtures/empty.csv" "$fixtures/header-only.csv" "$fixtures/damaged.csv" "$tmp/random.bin"; do
  for mode in "" --csv; do
    # shellcheck disable=SC2086
    run --items $mode "$f"
    expect_rc 0 "--items $mode $(basename "$f")"
    grep -qi 'nan' "$out" && fail "--items $mode $(basename "$f"): nan in the output"
  done
done
run --items --html "$tmp/items.html" "$fixtures/class.csv"
grep -q '<table class="item-analysis">' "$tmp/items.html" || fail "--html: no item analysis table"

# The outputs for the sample journals stay as they were: the reports as
# printed before reading became a line at a time, kept in fixtures/expected.
for mode in "report.txt:" "pupils.csv:--csv" "items.txt:--items" "items.csv:--items --csv"; do
  name=${mode%%:*}
  # shellcheck disable=SC2086
  (cd "$fixtures" && "$bin" ${mode#*:} class.csv damaged.csv >"$tmp/out" 2>/dev/null)
  cmp -s "$tmp/out" "$fixtures/expected/$name" || fail "output $name differs from the one expected"
done
(cd "$fixtures" && "$bin" --program infotest_a --since 2026-12-15 class.csv >"$tmp/out")
cmp -s "$tmp/out" "$fixtures/expected/filtered.txt" || fail "filtered output differs from the one expected"

# The page is never written over a journal: the output name forgotten
# (--html lab*.csv), a journal named twice, a journal under another name,
# a file that starts as a journal.
mkdir "$tmp/lab"
cp "$fixtures/class.csv" "$tmp/lab/lab1.csv"
cp "$fixtures/class.csv" "$tmp/lab/lab2.csv"
ln "$tmp/lab/lab1.csv" "$tmp/lab/hardlink.html"
ln -s lab1.csv "$tmp/lab/symlink.html"
cp "$fixtures/class.csv" "$tmp/lab/journal.txt"
sum_before=$(cat "$tmp/lab/"* | cksum)
for args in "--html $tmp/lab/lab1.csv $tmp/lab/lab2.csv" "--html $tmp/lab/lab2.csv $tmp/lab/lab2.csv" \
            "--force --html $tmp/lab/lab1.csv $tmp/lab/lab2.csv" \
            "--html $tmp/lab/./lab1.csv $tmp/lab/lab1.csv" "--html $tmp/lab/../lab/lab2.csv $tmp/lab/lab2.csv" \
            "--force --html $tmp/lab/hardlink.html $tmp/lab/lab1.csv" \
            "--force --html $tmp/lab/symlink.html $tmp/lab/lab1.csv" \
            "--force --html $tmp/lab/journal.txt $tmp/lab/lab2.csv" "--html $tmp/lab/new.CSV $tmp/lab/lab2.csv"; do
  # shellcheck disable=SC2086
  run $args
  expect_rc 64 "args '$args'"
  one_line_stderr "args '$args'"
  [ -s "$out" ] && fail "args '$args': wrote to stdout"
done
[ "$(cat "$tmp/lab/"* | cksum)" = "$sum_before" ] || fail "--html changed a journal"
[ -e "$tmp/lab/new.CSV" ] && fail "--html wrote a page named .CSV"
# Another file is replaced only with --force; an earlier report always.
echo "notes" >"$tmp/lab/notes.html"
run --html "$tmp/lab/notes.html" "$tmp/lab/lab1.csv"
expect_rc 64 "--html over a file that is no report"
one_line_stderr "--html over a file that is no report"
grep -q -- '--force' "$err" || fail "--html over another file: --force not named: $(cat "$err")"
[ "$(cat "$tmp/lab/notes.html")" = notes ] || fail "--html replaced another file"
run --force --html "$tmp/lab/notes.html" "$tmp/lab/lab1.csv"
expect_rc 0 "--force --html over another file"
grep -q '<meta name="generator" content="urok-results">' "$tmp/lab/notes.html" || fail "--force: no page written"
run --html "$tmp/lab/notes.html" "$tmp/lab/lab1.csv"
expect_rc 0 "--html over an earlier report"
# A link planted under the page's name is replaced, its target left alone.
echo "target" >"$tmp/lab/target.txt"
ln -s target.txt "$tmp/lab/planted.html"
run --force --html "$tmp/lab/planted.html" "$tmp/lab/lab1.csv"
expect_rc 0 "--html over a planted link"
[ "$(cat "$tmp/lab/target.txt")" = target ] || fail "--html wrote through a planted link"
[ -L "$tmp/lab/planted.html" ] && fail "--html left the planted link in place"
ls -a "$tmp/lab" | grep -q '^\..*XXXXXX\|^\.[a-z]*\.html\.' && fail "--html left a temporary file: $(ls -a "$tmp/lab")"
grep -q -- '--force' <("$bin" --help) || fail "--help does not name --force"

# A journal whose header was cut short, appended to afterwards: every record
# behind the torn header is read.
head -c 100 "$fixtures/class.csv" >"$tmp/torn.csv"
for name in Ярош Бондар Коваль Мороз Савчук; do
  printf '2026-12-16T10:00:00+02:00,lab-01,infotest_a,2004-2005,%s,completed,1,1,100.00,12,,,,B01:2:1,\r\n' "$name" >>"$tmp/torn.csv"
done
run "$tmp/torn.csv"
expect_rc 0 "torn header"
grep -q 'Записів: 5' "$out" || fail "torn header: records behind it lost: $(head -n 3 "$out")"
grep -q 'torn.csv: skipped 1 unreadable line (line 1: a header line cut short)' "$err" || fail "torn header: $(cat "$err")"

# Output that is lost is said and ends with 74: a full disk, a closed stream.
for mode in "" --csv --items "--items --csv"; do
  # shellcheck disable=SC2086
  "$bin" $mode "$fixtures/class.csv" >/dev/full 2>"$tmp/err"
  rc=$?
  expect_rc 74 "$mode to /dev/full"
  one_line_stderr "$mode to /dev/full"
  # shellcheck disable=SC2086
  "$bin" $mode "$fixtures/class.csv" >&- 2>"$tmp/err"
  rc=$?
  expect_rc 74 "$mode with standard output closed"
  one_line_stderr "$mode with standard output closed"
done

# The same record read twice (a journal and its copy, a spool sent twice) is
# counted once; lines without a record id never are left out.
id_line() {  # id_line SURNAME ID
  printf '2026-12-16T10:00:00+02:00,lab-01,infotest_a,2004-2005,%s,completed,1,1,100.00,12,,,,B01:2:1,,%s\r\n' "$1" "$2"
}
{ head -n 1 "$fixtures/class.csv" | tr -d '\r\n'; printf ',record_id\r\n'
  id_line Ярош 0123456789abcdef0123456789abcdef
  id_line Бондар 00000000000000000000000000000001
  id_line Коваль ""
} >"$tmp/ids.csv"
cp "$tmp/ids.csv" "$tmp/ids-copy.csv"
run "$tmp/ids.csv"
grep -q 'Записів: 3' "$out" || fail "record ids: $(head -n 3 "$out")"
[ -s "$err" ] && fail "record ids: stderr: $(cat "$err")"
run "$tmp/ids.csv" "$tmp/ids-copy.csv"
expect_rc 0 "a journal and its copy"
grep -q 'Записів: 4' "$out" || fail "a journal and its copy: $(head -n 3 "$out")"
one_line_stderr "a journal and its copy"
grep -q 'left out 2 duplicate records' "$err" || fail "a journal and its copy: $(cat "$err")"
grep -q 'unreadable' "$err" && fail "duplicates counted as unreadable: $(cat "$err")"

# Only regular files are journals; a pipe is read when asked for with -.
mkfifo "$tmp/fifo"
for f in /dev/zero "$tmp/fifo"; do
  run "$f"
  expect_rc 66 "$f as journal"
  one_line_stderr "$f as journal"
  grep -q -- ' - ' "$err" || fail "$f as journal: the message does not say how to read a pipe: $(cat "$err")"
done
"$bin" "$fixtures/class.csv" >"$tmp/file.txt" 2>/dev/null
"$bin" - <"$fixtures/class.csv" >"$tmp/out" 2>"$tmp/err" || fail "- from a file"
cat "$fixtures/class.csv" | "$bin" - >"$tmp/out2" 2>"$tmp/err"
rc=$?
expect_rc 0 "- from a pipe"
[ "$(tail -n +3 "$tmp/out2")" = "$(tail -n +3 "$tmp/file.txt")" ] || fail "- from a pipe: another report than from the file"
head -n 2 "$tmp/out2" | grep -q 'Журнали: -' || fail "- not named as the journal: $(head -n 2 "$tmp/out2")"
# A line of more than 1 MiB (a run of NUL bytes, a sparse file) is one
# skipped line, and the records around it are read.
{ head -n 2 "$fixtures/class.csv"; head -c 3000000 /dev/zero; printf '\r\n'; sed -n 3p "$fixtures/class.csv"; } >"$tmp/nul.csv"
run "$tmp/nul.csv"
expect_rc 0 "a run of NUL bytes"
grep -q 'Записів: 2' "$out" || fail "a run of NUL bytes: $(head -n 3 "$out")"
grep -q 'skipped 1 unreadable line' "$err" || fail "a run of NUL bytes: $(cat "$err")"
truncate -s 300M "$tmp/sparse.csv"
run "$tmp/sparse.csv"
expect_rc 0 "a sparse file"
grep -q 'Записів: 0' "$out" || fail "a sparse file: $(head -n 3 "$out")"
rm -f "$tmp/sparse.csv"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all urok-results process checks passed"
