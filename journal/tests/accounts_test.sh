#!/bin/bash
# A lab's pupil accounts sharing one journal, as real users: the journal the
# first pupil's run creates must take the second pupil's record; a journal
# the teacher makes beforehand in a sticky folder takes everyone's; a link
# another account planted is never followed; a spool folder another account
# controls is never used. Needs root (useradd, runuser); skips (77) otherwise.
#   accounts_test.sh BIN_DIR
bin=$1
if [ "$(id -u)" != 0 ]; then echo "skipped: creating pupil accounts needs root"; exit 77; fi
for tool in useradd userdel runuser; do
  command -v $tool >/dev/null 2>&1 || { echo "skipped: $tool is missing"; exit 77; }
done
base=$(mktemp -d /tmp/urok_accounts_XXXXXX) || exit 1
chmod 755 "$base"
suffix=$$
users=()
cleanup() {
  for u in "${users[@]}"; do userdel -r "$u" >/dev/null 2>&1; done
  rm -rf "$base"
}
trap cleanup EXIT
add_user() {
  local name=$1
  useradd -m -d "$base/home/$name" -s /bin/sh "$name" || { echo "skipped: useradd $name failed"; exit 77; }
  users+=("$name")
}
mkdir -p "$base/home" "$base/bin"
pupa=urokpa$suffix pupb=urokpb$suffix mallory=urokml$suffix
add_user "$pupa"; add_user "$pupb"; add_user "$mallory"
# The programs where every account may run them.
cp "$bin/infotest_a" "$bin/urok-results" "$base/bin/"
chmod 755 "$base/bin" "$base/bin/"*

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
answers() { printf '%s\n' "$1" ""; for _ in $(seq 36); do echo 2; done; echo; }
# run_as USER JOURNAL SURNAME [ENV...]: one whole test of infotest_a; stderr
# goes to $base/USER.err.
run_as() {
  local user=$1 journal=$2 surname=$3; shift 3
  answers "$surname" | runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$base/home/$user" \
    UROK_TEXT=dump UROK_FAST=1 UROK_RESULTS="$journal" "$@" sh -c "umask 022; exec $base/bin/infotest_a" \
    >/dev/null 2>"$base/$user.err"
}
lacks() { ! grep -q "$@"; }  # lacks PATTERN FILE
records() { [ -f "$1" ] && tail -n +2 "$1" | grep -c . || echo 0; }
spool_of() { echo "$base/home/$1/.local/state/urok/results-spool.csv"; }

# 1. A plain folder every account may write: the first run creates the
#    journal, the second pupil's record must land in it too.
mkdir "$base/lab"; chmod 777 "$base/lab"
run_as "$pupa" "$base/lab/r.csv" Bondar
run_as "$pupb" "$base/lab/r.csv" Koval
check "the first pupil's journal takes the second pupil's record" [ "$(records "$base/lab/r.csv")" = 2 ]
check "nothing waits in the second pupil's spool" [ ! -s "$(spool_of "$pupb")" ]
check "no message for the second pupil" [ ! -s "$base/$pupb.err" ]

# 2. A sticky folder: the teacher (here root) makes the journal beforehand;
#    a pupil never creates it there.
mkdir "$base/sticky"; chmod 1777 "$base/sticky"
run_as "$pupa" "$base/sticky/r.csv" Melnyk
check "a pupil does not create a journal in a sticky folder" [ ! -e "$base/sticky/r.csv" ]
check "the pupil is told the teacher makes it" grep -q -- "--init" "$base/$pupa.err"
"$base/bin/urok-results" --init "$base/sticky/r.csv"
check "urok-results --init makes it" [ "$(stat -c %a "$base/sticky/r.csv")" = 666 ]
run_as "$pupb" "$base/sticky/r.csv" Shevchenko
run_as "$pupa" "$base/sticky/r.csv" Bondar
check "both pupils' records, the spooled one included" [ "$(records "$base/sticky/r.csv")" = 3 ]
check "the spool is emptied" [ ! -s "$(spool_of "$pupa")" ]
# A file a pupil put into the sticky folder is not trusted by another pupil.
runuser -u "$mallory" -- sh -c "printf 'x\n' > $base/sticky/planted.csv; chmod 666 $base/sticky/planted.csv"
run_as "$pupa" "$base/sticky/planted.csv" Bondar
check "another pupil's file in a sticky folder is not written" [ "$(cat "$base/sticky/planted.csv")" = x ]
check "and the pupil is told whose it is" grep -q "$mallory" "$base/$pupa.err"

# 3. A link planted in the journal's place, to a pupil's own file and to a
#    file that does not exist (run by root).
printf 'PATH=/bin\n' > "$base/home/$pupa/.profile"; chown "$pupa" "$base/home/$pupa/.profile"
runuser -u "$mallory" -- ln -s "$base/home/$pupa/.profile" "$base/lab/r2.csv"
run_as "$pupa" "$base/lab/r2.csv" Bondar
check "a planted link is not followed" [ "$(cat "$base/home/$pupa/.profile")" = PATH=/bin ]
check "the record waits in the spool" grep -q Bondar "$(spool_of "$pupa")"
check "the pupil is told once" [ "$(grep -c "symbolic link" "$base/$pupa.err")" = 1 ]
runuser -u "$mallory" -- ln -s "$base/nologin" "$base/lab/r3.csv"
answers Root | env -i PATH=/usr/bin:/bin HOME="$base/home/root" UROK_TEXT=dump UROK_FAST=1 \
  UROK_RESULTS="$base/lab/r3.csv" "$base/bin/infotest_a" >/dev/null 2>&1
check "a link to a missing file is not created, even by root" [ ! -e "$base/nologin" ]

# 4. A spool folder another account controls: nothing is written there, and
#    forged lines there never reach the journal.
mkdir -m 777 "$base/shared-state"
runuser -u "$mallory" -- sh -c "mkdir -p $base/shared-state/urok && chmod 777 $base/shared-state/urok &&
  printf 'forged\r\n' > $base/shared-state/urok/results-spool.csv && chmod 666 $base/shared-state/urok/results-spool.csv"
run_as "$pupa" "$base/lab/r.csv" Bondar XDG_STATE_HOME="$base/shared-state"
check "the record reaches the journal" [ "$(records "$base/lab/r.csv")" = 3 ]
check "forged spool lines do not" lacks forged "$base/lab/r.csv"
run_as "$pupa" "$base/missing/r.csv" Bondar XDG_STATE_HOME="$base/shared-state"
check "nothing is spooled into a folder another account controls" lacks Bondar "$base/shared-state/urok/results-spool.csv"
check "the record is printed to copy by hand" grep -q "copy these results by hand" "$base/$pupa.err"

[ "$failures" = 0 ]
