#!/bin/bash
# Every figure of the README's Benchmarks table, each next to its peer.
#
# Runs the benchmarks of the build in rounds: in each round every pair is
# measured once, the program and its peer one after the other, so that both
# meet the machine in the same state; then the next round. Each figure is the
# range (lowest to highest) of its per-round values over the rounds; a ratio is
# the range of the per-round ratios. Prints the machine, then one Markdown
# table that goes into the README as it is.
#
#   bench/figures.sh [build-dir]          (default: build)
#
# UROK_BENCH_ROUNDS sets the rounds (default 5); UROK_BENCH_OUT=DIR keeps the
# raw outputs there, and `python3 bench/figures_table.py DIR` prints the table
# from them again. About 3-5 minutes on 2 cores. The window rows need Xvfb
# (the benchmark starts its own); without it they are left out with a note.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${UROK_BENCH_ROUNDS:-5}
bin=$build/bin
for b in text_bench graphics_bench runner_bench typing_demo infotest_a; do
  [ -x "$bin/$b" ] || { echo "$bin/$b is missing: build the benchmarks first (UROK_BENCH=ON)" >&2; exit 1; }
done
for tool in python3 hyperfine tmux script; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

if [ -n "${UROK_BENCH_OUT:-}" ]; then
  out=$UROK_BENCH_OUT
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

window=""
if [ -x "$bin/window_bench" ] && command -v Xvfb >/dev/null; then
  window=all
elif [ -x "$bin/window_bench" ]; then
  window=offscreen  # only the conversion, which needs no display
fi

{
  echo "cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "nproc=$(nproc)"
  echo "mem_kb=$(awk '/^MemTotal/ {print $2}' /proc/meminfo)"
  echo "load_start=$(cut -d' ' -f1-3 /proc/loadavg)"
  echo "rounds=$rounds"
  echo "window=$window"
} >"$out/machine"

start=$(date +%s)
# Google Benchmark's JSON for one round.
gbench() {
  local name=$1 round=$2
  shift 2
  "$bin/$name" --benchmark_out="$out/$name.$round.json" --benchmark_out_format=json "$@" >/dev/null \
    2>"$out/$name.$round.err" || echo "$name failed in round $round: see $out/$name.$round.err" >&2
}
for round in $(seq "$rounds"); do
  echo "round $round of $rounds ($(($(date +%s) - start)) s)" >&2
  gbench text_bench "$round" --benchmark_min_time=0.2
  gbench graphics_bench "$round" --benchmark_filter=BarAgainstMemset --benchmark_min_time=0.2
  gbench runner_bench "$round" --benchmark_filter=WholeTestRunAgainstHello
  case "$window" in
    all) gbench window_bench "$round" --benchmark_min_time=0.2 --benchmark_filter=-software:0 ;;
    offscreen) gbench window_bench "$round" --benchmark_filter=FrameToArgb --benchmark_min_time=0.2 ;;
  esac
  # The idle measurement once: it is a count of ticks over ten seconds.
  idle=0
  [ "$round" = 1 ] && idle=10
  "$root/bench/startup.sh" --runs 30 --idle "$idle" --json "$out/startup.$round" "$build" >"$out/startup.$round.log" 2>&1 ||
    echo "bench/startup.sh failed in round $round: see $out/startup.$round.log" >&2
done
echo "seconds=$(($(date +%s) - start))" >>"$out/machine"
echo "load_end=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/machine"

python3 "$root/bench/figures_table.py" "$out"
