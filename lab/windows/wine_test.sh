#!/usr/bin/env bash
# wine_test.sh BUILD_DIR: runs the Windows build of urok-lab (lab/windows/build.sh
# BUILD_DIR) under Wine on 127.0.0.1:
#   1. urok-lab.exe serves / and /api/lab; an attempt is started and answered;
#   2. the process is killed outright, started again on the same state
#      folder, and the answer is still there (the same pupil is asked about,
#      the teacher resumes, the attempt comes back with its answer);
#   3. Ctrl-C (the console's control event, which Wine sends for SIGINT) ends
#      the sitting: the open attempt is written to the journal as interrupted;
#   4. the lab's tests built for Windows run under Wine through ctest.
# Exit 0 when all pass, 77 when Wine cannot start here, 1 otherwise.
set -uo pipefail
build=$(cd "${1:?usage: wine_test.sh BUILD_DIR}" && pwd)
exe=$build/urok-lab.exe
[ -f "$exe" ] || { echo "wine_test: $exe is missing: run lab/windows/build.sh $build" >&2; exit 1; }

# first_program NAME...: the first that is on the PATH or in Wine's own folder.
first_program() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return; fi
    if [ -x "/usr/lib/wine/$name" ]; then echo "/usr/lib/wine/$name"; return; fi
  done
}
wine=$(first_program wine64 wine)
if [ -z "$wine" ]; then
  echo "wine_test: Wine is not installed (Debian: wine64)" >&2
  exit 77
fi
work=$(mktemp -d /tmp/urok-wine.XXXXXX)
lab_pid=
cleanup() {
  [ -n "$lab_pid" ] && kill -KILL "$lab_pid" 2>/dev/null
  WINEPREFIX=$work/prefix wineserver_stop
  rm -rf "$work"
}
wineserver_stop() {
  local server
  server=$(first_program wineserver wineserver64)
  [ -n "$server" ] && "$server" -k 2>/dev/null
}
trap cleanup EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No browser, no .NET or Gecko installers: nothing outside the test starts.
export WINEDLLOVERRIDES="winebrowser.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64

# The first start of Wine makes its prefix: slow, and the moment to learn
# whether Wine works here at all.
echo "wine_test: starting Wine (the first start makes its prefix)"
if ! timeout 300 "$wine" cmd /c exit >"$work/wine-start.log" 2>&1; then
  echo "wine_test: Wine cannot start here; skipped" >&2
  tail -n 5 "$work/wine-start.log" >&2
  exit 77
fi

failures=0
check() {  # check WHAT CONDITION-STATUS
  if [ "$2" -eq 0 ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    failures=$((failures + 1))
  fi
}
json() {  # json FIELD < body
  python3 -c 'import json,sys; v=json.load(sys.stdin)
for k in sys.argv[1].split("."): v=v[int(k)] if isinstance(v,list) else v[k]
print(json.dumps(v) if isinstance(v,(list,dict,bool)) else v)' "$1"
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

state=$work/state
out=$work/lab.out
# start_lab: urok-lab.exe on a free port of 127.0.0.1 with the state folder;
# sets lab_pid and base.
start_lab() {
  : >"$out"
  "$wine" "$exe" --port 0 --bind 127.0.0.1 --state "$(windows_path "$state")" >"$out" 2>"$work/lab.err" &
  lab_pid=$!
  local port=
  for _ in $(seq 1 600); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$out")
    [ -n "$port" ] && break
    kill -0 "$lab_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "wine_test: urok-lab.exe did not start:" >&2
    cat "$work/lab.err" >&2
    return 1
  fi
  base=http://127.0.0.1:$port
}
http() {  # http METHOD PATH [BODY [HEADER]] -> "status" on the first line, the body after
  local args=(-s -m 30 -o "$work/body" -w '%{http_code}' -X "$1")
  [ $# -ge 3 ] && args+=(-H 'Content-Type: application/json' --data-binary "$3")
  [ $# -ge 4 ] && args+=(-H "$4")
  curl "${args[@]}" "$base$2"
}

# 1. Serving, an attempt and an answer.
start_lab || exit 1
[ "$(http GET /)" = 200 ]; check "GET / answers 200" $?
[ "$(http GET /api/lab)" = 200 ] && [ "$(json lab <"$work/body")" = true ]
check "GET /api/lab says lab:true" $?
[ "$(http POST /api/attempts '{"program":"infotest_a","surname":"Petrenko","host":"pc-7"}')" = 201 ]
check "an attempt starts (201)" $?
attempt=$(json attempt <"$work/body" 2>/dev/null)
key=$(json key <"$work/body" 2>/dev/null)
[ "$(http POST /api/answers "{\"attempt\":\"$attempt\",\"key\":\"$key\",\"question\":1,\"word\":\"2\"}")" = 200 ] &&
  [ "$(json ok <"$work/body")" = true ]
check "the first answer is acknowledged" $?

# 2. Killed outright, then started again on the same state.
kill -KILL "$lab_pid"
wait "$lab_pid" 2>/dev/null
lab_pid=
start_lab || exit 1
token=$(tr -d '\r\n' <"$state/token")
[ "$(http POST /api/attempts '{"program":"infotest_a","surname":"Petrenko","host":"pc-7"}')" = 202 ]
check "after the kill the sitting still knows the attempt (202: the teacher decides)" $?
request=$(json request <"$work/body" 2>/dev/null)
request_key=$(json request_key <"$work/body" 2>/dev/null)
[ "$(http POST "/api/teacher/requests/$request/resume" '{}' "X-Urok-Token: $token")" = 200 ]
check "the teacher resumes it" $?
http GET "/api/requests/$request?key=$request_key" >/dev/null
[ "$(json state <"$work/body")" = resume ] && [ "$(json answers <"$work/body")" = '["2"]' ] &&
  [ "$(json next <"$work/body")" = 2 ] && [ "$(json attempt <"$work/body")" = "$attempt" ]
check "the attempt comes back with its answer kept: $(cat "$work/body")" $?

# 3. Ctrl-C ends the sitting; the open attempt is journaled as interrupted.
kill -INT "$lab_pid"
for _ in $(seq 1 300); do kill -0 "$lab_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$lab_pid" 2>/dev/null; then
  check "Ctrl-C ends urok-lab.exe" 1
else
  wait "$lab_pid"
  check "Ctrl-C ends urok-lab.exe, exit status 0" $?
fi
lab_pid=
# One line for the attempt: its record id is the attempt's id.
[ "$(tr -d '\r' <"$state/journal.csv" | grep -c "^[^,]*,pc-7,infotest_a,2004-2005,Petrenko,interrupted,.*,$attempt\$")" = 1 ]
check "the open attempt is in the journal once, as interrupted" $?

# 4. The lab's tests built for Windows.
if [ -f "$build/cmake/CTestTestfile.cmake" ]; then
  (cd "$build/cmake" && ctest --output-on-failure --timeout 300 -R '^(lab_server\.|Windows)')
  check "the lab's tests under Wine" $?
fi

if [ "$failures" -gt 0 ]; then
  echo "wine_test: $failures failed"
  exit 1
fi
echo "wine_test: all passed"
