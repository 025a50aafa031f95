#!/usr/bin/env bash
# urok-results on a large journal against sqlite3 importing and grouping the
# same file. Generates N records (default 1,000,000): 30 pupils x 7 programs
# (the six informatics tests, 36 answers each, and pedtest, 21 answers, which
# asks no surname, so each of its runs is a row of the report: SHARE of the
# records, default 0.01), many attempts each, a record id on every line, as
# the tests write them. Then, ROUNDS times (default 3), runs in turn
# each urok-results binary given and sqlite3 (.import --csv into an in-memory
# table, then GROUP BY surname, program with count and max(time)), and prints
# each run's wall time and peak memory, then the range per command.
#
#   bench/report_scale.sh [-n RECORDS] [-r ROUNDS] [-p SHARE] [-k FILE] BIN [BIN2 ...]
#
# -k FILE keeps the generated journal in FILE (and reuses it when it exists).
set -euo pipefail
records=1000000
rounds=3
share=0.01
keep=
while getopts "n:r:p:k:" opt; do
  case $opt in
    n) records=$OPTARG ;;
    p) share=$OPTARG ;;
    r) rounds=$OPTARG ;;
    k) keep=$OPTARG ;;
    *) exit 64 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-n RECORDS] [-r ROUNDS] [-p SHARE] [-k FILE] BIN [BIN2 ...]" >&2; exit 64; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed (scripts/deps.sh)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (scripts/deps.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
journal=${keep:-$tmp/journal.csv}

if [ ! -s "$journal" ]; then
  python3 - "$records" "$journal" "$share" <<'PY'
import random, sys
n, path, share = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
rng = random.Random(7)
programs = ["infotest_a", "infotest_b", "infotest_c", "infotest_d", "infotest_e", "infotest_2002"]
pupils = ["Учень%02d Прізвище" % i for i in range(30)]
bands = [(0, 0, 0), (1, 3, 1), (4, 6, 2), (7, 9, 3), (10, 12, 4), (13, 15, 5), (16, 18, 6),
         (19, 22, 7), (23, 25, 8), (26, 29, 9), (30, 32, 10), (33, 35, 11), (36, 36, 12)]
bank = ["B%02d" % i for i in range(1, 37)]
keys = {q: rng.randint(1, 4) for q in bank}
peds = ["P%02d" % i for i in range(1, 22)]
pkeys = {q: rng.randint(1, 3) for q in peds}
with open(path, "w", encoding="utf-8", newline="") as f:
    f.write("\ufefftime,host,program,school_year,surname,status,asked,correct,percent,mark,"
            "didactics,methodology,technology,answers,ticket,record_id\r\n")
    seconds = 0
    for i in range(n):
        seconds += rng.randint(1, 20)
        day, rest = divmod(seconds, 86400)
        hh, rest = divmod(rest, 3600)
        mm, ss = divmod(rest, 60)
        time = "2026-%02d-%02dT%02d:%02d:%02d+02:00" % (9 + day // 28 % 4, 1 + day % 28, hh, mm, ss)
        program = "pedtest" if rng.random() < share else rng.choice(programs)
        skill = rng.random()
        status = "interrupted" if rng.random() < 0.05 else "completed"
        if program == "pedtest":
            qs, ks, surname, year = peds, pkeys, "", ""
        else:
            qs, ks, surname, year = bank, keys, rng.choice(pupils), "2004-2005"
        answers, right = [], 0
        asked = len(qs) if status == "completed" else rng.randint(1, len(qs))
        for q in qs[:asked]:
            ok = rng.random() < 0.3 + 0.6 * skill
            number = ks[q] if ok else rng.choice([o for o in range(1, 5) if o != ks[q]])
            right += ok
            answers.append("%s:%d:%d" % (q, number, ok))
        percent = "%.2f" % (100.0 * right / asked)
        if program == "pedtest":
            mark, notions = "", ["%.2f" % (rng.random() * 100) for _ in range(3)]
        else:
            mark, notions = str([m for lo, hi, m in bands if lo <= right <= hi][0]), ["", "", ""]
        f.write(",".join([time, "lab-%02d" % rng.randint(1, 30), program, year, surname, status,
                          str(asked), str(right), percent, mark] + notions +
                         ['"%s"' % ";".join(answers), "", "%032x" % rng.getrandbits(128)]) + "\r\n")
PY
fi
echo "journal: $journal, $(($(stat -c %s "$journal") / 1000000)) MB, $records records"

query="SELECT surname, program, count(*), max(time) FROM j GROUP BY surname, program;"
declare -A runs
measure() {  # measure NAME COMMAND...: one run, its line and its figures kept
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$tmp/time" "$@" >/dev/null 2>"$tmp/err" || {
    echo "$name failed: $(head -c 300 "$tmp/err")" >&2
    return 1
  }
  read -r secs kb <"$tmp/time"
  printf '%-40s %7.2f s %9d KB\n' "$name" "$secs" "$kb"
  runs[$name]+="$secs $kb;"
}
for ((r = 1; r <= rounds; r++)); do
  for b in "$@"; do measure "$b" "$b" "$journal"; done
  measure "sqlite3 import+group" sqlite3 :memory: -cmd ".import --csv $journal j" "$query"
done
echo "ranges over $rounds rounds:"
for name in "$@" "sqlite3 import+group"; do
  tr ';' '\n' <<<"${runs[$name]:-}" | awk -v name="$name" 'NF == 2 {
      if (n == 0 || $1 < smin) smin = $1; if ($1 > smax) smax = $1
      if (n == 0 || $2 < kmin) kmin = $2; if ($2 > kmax) kmax = $2; n++ }
    END { printf "%-40s %.2f-%.2f s  %d-%d KB\n", name, smin, smax, kmin, kmax }'
done
