#!/bin/bash
# Start-up and idle figures of a text program (the typing demo), each against
# a peer in the same run:
#  1. start-up to the first screen and on to the end, against a hello-world
#     C++ program (hyperfine): headless, and in a terminal (a pseudo-terminal
#     made by script(1), keys typed ahead) -- the target is at most 2x;
#  2. start-up of a real text program (infotest_a, headless, ending at once)
#     as built, against the same with SDL2 preloaded: what the text programs
#     would pay if they linked SDL;
#  3. CPU used while the program waits 10 s for a key in tmux, from
#     /proc/PID/stat (utime+stime) and /proc/PID/schedstat, against `sleep`.
#
#   bench/startup.sh [--runs N] [--idle SECONDS] [--json DIR] [build-dir]
#
# build-dir defaults to build. --runs sets hyperfine's runs per command
# (default 200; half as many for infotest_a); --idle the length of the idle
# measurement (default 10; 0 leaves it out); --json DIR also writes the
# figures for bench/figures.sh: hyperfine's JSON exports (headless.json,
# infotest.json, terminal.json), rss.txt (KB as built, with SDL2) and
# idle.txt (ticks, on-CPU ns of the demo and of sleep, seconds).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
runs=200
idle=10
json=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --json) json=$2; shift 2 ;;
    *) break ;;
  esac
done
build=${1:-$root/build}
[ -z "$json" ] || mkdir -p "$json"
# hyperfine's JSON export of one measurement, when asked for.
export_to() { [ -n "$json" ] && echo "--export-json $json/$1"; true; }
demo="$build/bin/typing_demo"
[ -x "$demo" ] || { echo "build the typing_demo target in $build first"; exit 1; }
for tool in hyperfine tmux script; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }
done

export UROK_AUDIO=off  # the demo's speaker stays silent: nothing to load
work=$(mktemp -d)
socket="urok-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

cat >"$work/hello.cpp" <<'EOF'
#include <iostream>
int main() { std::cout << "Hello, world\n"; }
EOF
${CXX:-c++} -O2 -o "$work/hello" "$work/hello.cpp"
printf 'Ivanenko\n\n' >"$work/keys"

echo "== start-up: headless (UROK_TEXT=dump), the demo runs to its end"
hyperfine --warmup 5 --runs "$runs" $(export_to headless.json) \
  "$work/hello </dev/null >/dev/null" "UROK_TEXT=dump $demo <$work/keys >/dev/null"

sdl=$(ldconfig -p | awk '/libSDL2-2.0.so.0 /{print $NF; exit}')
if [ -x "$build/bin/infotest_a" ] && [ -n "$sdl" ]; then
  echo "== start-up of infotest_a (headless, input ends at once): as built, and with SDL2 loaded"
  hyperfine -i --warmup 5 --runs "$(( (runs + 1) / 2 ))" $(export_to infotest.json) \
    "UROK_TEXT=dump $build/bin/infotest_a </dev/null >/dev/null 2>&1" \
    "LD_PRELOAD=$sdl UROK_TEXT=dump $build/bin/infotest_a </dev/null >/dev/null 2>&1"
  [ -z "$json" ] || : >"$json/rss.txt"
  for preload in "" "$sdl"; do
    LD_PRELOAD=$preload UROK_TEXT=dump /usr/bin/time -o "$work/rss" -f %M "$build/bin/infotest_a" </dev/null >/dev/null 2>&1 || true
    echo "maximum resident size${preload:+ with SDL2}: $(tail -n1 "$work/rss") KB"
    [ -z "$json" ] || tail -n1 "$work/rss" >>"$json/rss.txt"
  done
fi

echo "== start-up: in a terminal (a pseudo-terminal from a small runner), keys typed ahead"
# The runner opens a pseudo-terminal, starts the program on it, types the
# keys at once and reads everything until the program ends. Its own cost is
# in both figures.
cat >"$work/ptyrun.c" <<'EOF'
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
  (void)argc;
  int fd;
  pid_t pid = forkpty(&fd, NULL, NULL, NULL);
  /* A terminal that places the cursor, whatever TERM the benchmark has. */
  if (pid == 0) { setenv("TERM", "xterm-256color", 1); execv(argv[1], argv + 1); _exit(127); }
  if (write(fd, "Ivanenko\r\r", 10) != 10) return 1;
  char buffer[65536];
  while (read(fd, buffer, sizeof buffer) > 0) {}
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
EOF
${CC:-cc} -O2 -o "$work/ptyrun" "$work/ptyrun.c" -lutil
hyperfine -N --warmup 5 --runs "$runs" $(export_to terminal.json) \
  "$work/ptyrun $work/hello" \
  "$work/ptyrun $demo"

echo "== the demo alone in a pseudo-terminal: from exec to the first screen written"
if [ -n "$json" ]; then
  echo "left out with --json"
elif command -v strace >/dev/null; then
  printf 'Ivanenko\r\r' |
    TERM=xterm-256color script -qec "strace -ttt -e trace=execve,write -o $work/trace $demo" /dev/null >/dev/null
  awk '/execve\(/ && !start { start = $1 } /write\(1, "\\33\[\?2026h/ && !first { first = $1 }
       END { printf "exec to first frame: %.2f ms (under strace)\n", (first - start) * 1000 }' "$work/trace"
else
  echo "strace is not installed: skipped"
fi

if [ "$idle" = 0 ]; then
  echo "== CPU while waiting for a key: left out (--idle 0)"
  exit 0
fi
echo "== CPU while waiting $idle s for a key (tmux)"
T() { tmux -L "$socket" -f /dev/null "$@"; }
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
T new-session -d -s idle -x 100 -y 30 -e LANG=C.UTF-8 -e UROK_AUDIO=off "$demo"
T new-window -d -t idle "sleep 60"
pid=""
for _ in $(seq 50); do
  pid=$(pgrep -n -f "^$demo\$" || true)
  [ -n "$pid" ] && T capture-pane -p -t idle:0 | grep -q "Прiзвище" && break
  sleep 0.1
done
peer=$(pgrep -n -x sleep -P "$(T display -p -t idle:1 '#{pane_pid}')" 2>/dev/null || T display -p -t idle:1 '#{pane_pid}')
echo "demo pid $pid (on-CPU since start $(($(cpu_ns "$pid") / 1000)) us), peer (sleep) pid $peer"
t0=$(cpu_ticks "$pid"); n0=$(cpu_ns "$pid"); p0=$(cpu_ns "$peer")
sleep "$idle"
t1=$(cpu_ticks "$pid"); n1=$(cpu_ns "$pid"); p1=$(cpu_ns "$peer")
awk -v t="$((t1 - t0))" -v hz="$ticks" -v n="$((n1 - n0))" -v p="$((p1 - p0))" -v s="$idle" 'BEGIN {
  printf "demo:  utime+stime %d ticks (%.3f%% of a core), on-CPU %.3f ms (%.4f%%)\n", t, 100 * t / hz / s, n / 1e6, n / 1e7 / s
  printf "sleep: on-CPU %.3f ms (%.4f%%)\n", p / 1e6, p / 1e7 / s
}'
[ -z "$json" ] || echo "$((t1 - t0)) $((n1 - n0)) $((p1 - p0)) $idle" >"$json/idle.txt"
