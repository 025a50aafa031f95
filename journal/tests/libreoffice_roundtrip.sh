#!/bin/sh
# A journal written by real runs opens in LibreOffice Calc: converted headless
# to xlsx and back to CSV, its surnames, marks, percentages and Cyrillic text
# come back unchanged, and no surname turns into a formula. The import reads
# the file as UTF-8 (as a teacher picks in the Text Import dialog) and with
# formulas evaluated, the setting under which a formula start would run; a
# control line written without protection shows that it would.
#   libreoffice_roundtrip.sh BIN_DIR
bin=$1
if ! command -v soffice >/dev/null 2>&1; then
  echo "skipped: soffice (Debian package libreoffice-calc-nogui) is not installed"
  exit 77
fi
work=$(mktemp -d /tmp/urok_journal_calc_XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
journal=$work/results.csv

run() {  # run PROGRAM INPUT
  printf '%b' "$2" | UROK_RESULTS=$journal UROK_TEXT=dump UROK_FAST=1 UROK_AUDIO=off UROK_GRAPHICS=png \
    UROK_SEED=7 "$bin/$1" >/dev/null 2>&1
}
answers() {  # answers COUNT WORD
  i=0; out=""
  while [ $i -lt "$1" ]; do out="$out$2\n"; i=$((i + 1)); done
  printf '%s' "$out"
}
run infotest_a "Шевченко, Тарас\n\n$(answers 36 2)\n"
run infotest_b "=1+1\n\n$(answers 36 1)\n"
run infotest_2002 "O\"Brien \"Бондар\"\n\n$(answers 36 3)\n"
run infotest_e "-Їжак@ЄС\n\n$(answers 36 x)\n"
run infotest_c "Коваленко\n\n$(answers 10 4)\003\n"
run pedtest "\n$(answers 21 1)\n"
run ticketdraw "\n\nПетренко Євген\n\n\nN\n"

# The control line: a bare formula, as an unprotected writer would leave it.
cp "$journal" "$work/control.csv"
printf '2026-12-16T10:00:00+02:00,lab,infotest_a,2004-2005,=1+1,completed,36,1,2.78,1,,,,,\r\n' >>"$work/control.csv"

profile="file://$work/profile"
# Both files in one go each way: every start of soffice takes seconds.
soffice -env:UserInstallation="$profile" --headless \
  --infilter='CSV:44,34,76,1,,0,false,true,false,false,false,,true' \
  --convert-to xlsx --outdir "$work/xlsx" "$work/results.csv" "$work/control.csv" >/dev/null 2>&1
soffice -env:UserInstallation="$profile" --headless \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' \
  --outdir "$work/back" "$work/xlsx/results.xlsx" "$work/xlsx/control.xlsx" >/dev/null 2>&1
for name in results control; do
  if [ ! -s "$work/back/$name.csv" ]; then echo "FAIL: soffice did not convert $name.csv"; exit 1; fi
done

python3 - "$journal" "$work/back/results.csv" "$work/back/control.csv" <<'PY'
import csv, sys
def rows(path, encoding):
    with open(path, newline='', encoding=encoding) as f:
        return list(csv.DictReader(f))
orig = rows(sys.argv[1], 'utf-8-sig')
back = rows(sys.argv[2], 'utf-8')
control = rows(sys.argv[3], 'utf-8')
failures = []
def check(what, want, got):
    if want != got:
        failures.append(f"{what}: wrote {want!r}, Calc gave back {got!r}")
if len(orig) != 7: failures.append(f"{len(orig)} records written, 7 expected")
check("number of records", len(orig), len(back))
for i, (o, b) in enumerate(zip(orig, back)):
    for column in ("program", "school_year", "surname", "status", "mark", "ticket", "answers", "host"):
        check(f"record {i + 1} {column}", o[column], b[column])
    for column in ("percent", "didactics", "methodology", "technology"):
        check(f"record {i + 1} {column}", o[column] and float(o[column]), b[column] and float(b[column]))
surnames = [r["surname"] for r in back]
for want in ("Шевченко, Тарас", "'=1+1", 'O"Brien "Бондар"', "'-Їжак@ЄС", "Коваленко", "Петренко Євген"):
    if want not in surnames: failures.append(f"surname {want!r} missing after the round trip: {surnames}")
# The control line's bare formula was evaluated: the import would have run a
# formula, so the protected surnames above were really put to the test.
check("control formula", "2", control[-1]["surname"])
if failures:
    print("\n".join(failures)); sys.exit(1)
print(f"{len(back)} records survived the round trip through LibreOffice Calc")
PY
