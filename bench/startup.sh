#!/bin/bash
# Start-up and idle figures of a text program (the typing demo), each against
# a peer in the same run:
#  1. start-up to the first screen and on to the end, against a hello-world
#     C++ program (hyperfine): headless, and in a terminal (a pseudo-terminal
#     made by script(1), keys typed ahead) -- the target is at most 2x;
#  2. CPU used while the program waits 10 s for a key in tmux, from
#     /proc/PID/stat (utime+stime) and /proc/PID/schedstat, against `sleep`.
#
#   bench/startup.sh [build-dir]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
demo="$build/bin/typing_demo"
[ -x "$demo" ] || { echo "build the typing_demo target in $build first"; exit 1; }
for tool in hyperfine tmux script; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }
done

work=$(mktemp -d)
socket="urok-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

cat >"$work/hello.cpp" <<'EOF'
#include <iostream>
int main() { std::cout << "Hello, world\n"; }
EOF
${CXX:-c++} -O2 -o "$work/hello" "$work/hello.cpp"
printf 'Ivanenko\n\n' >"$work/keys"

echo "== start-up: headless (UROK_TEXT=dump), the demo runs to its end"
hyperfine --warmup 5 --runs 200 \
  "$work/hello </dev/null >/dev/null" "UROK_TEXT=dump UROK_AUDIO=off $demo <$work/keys >/dev/null"

echo "== start-up: in a terminal (script's pseudo-terminal), keys typed ahead"
hyperfine --warmup 3 --runs 50 \
  "script -qec '$work/hello' /dev/null </dev/null >/dev/null" \
  "printf 'Ivanenko\r\r' | UROK_AUDIO=off script -qec '$demo' /dev/null >/dev/null"

echo "== CPU while waiting 10 s for a key (tmux)"
T() { tmux -L "$socket" -f /dev/null "$@"; }
T new-session -d -s idle -x 100 -y 30 -e LANG=C.UTF-8 -e UROK_AUDIO=off "$demo"
T new-window -d -t idle "sleep 60"
pid=""
for _ in $(seq 50); do
  pid=$(pgrep -n -f "^$demo\$" || true)
  [ -n "$pid" ] && T capture-pane -p -t idle:0 | grep -q "Прiзвище" && break
  sleep 0.1
done
peer=$(pgrep -n -x sleep -P "$(T display -p -t idle:1 '#{pane_pid}')" 2>/dev/null || T display -p -t idle:1 '#{pane_pid}')
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
t0=$(cpu_ticks "$pid"); n0=$(cpu_ns "$pid"); p0=$(cpu_ns "$peer")
sleep 10
t1=$(cpu_ticks "$pid"); n1=$(cpu_ns "$pid"); p1=$(cpu_ns "$peer")
awk -v t="$((t1 - t0))" -v hz="$ticks" -v n="$((n1 - n0))" -v p="$((p1 - p0))" 'BEGIN {
  printf "demo:  utime+stime %d ticks (%.3f%% of a core), on-CPU %.3f ms (%.4f%%)\n", t, 100 * t / hz / 10, n / 1e6, n / 1e8
  printf "sleep: on-CPU %.3f ms (%.4f%%)\n", p / 1e6, p / 1e8
}'
