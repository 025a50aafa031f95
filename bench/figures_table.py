#!/usr/bin/env python3
"""The README's Benchmarks table from the raw outputs of bench/figures.sh.

    python3 bench/figures_table.py DIR
"""
import json, os, sys

out = sys.argv[1]
machine = dict(line.rstrip("\n").split("=", 1) for line in open(os.path.join(out, "machine")))
rounds = int(machine["rounds"])


def gbench(name, r):
    path = os.path.join(out, f"{name}.{r}.json")
    if not os.path.exists(path):
        return {}
    data = json.load(open(path))
    return {b["name"]: b for b in data["benchmarks"] if not b.get("error_occurred")}


def hyper(r, name):
    path = os.path.join(out, f"startup.{r}", name)
    if not os.path.exists(path):
        return None
    return json.load(open(path))["results"]


def per_round(get):
    """The values get(r) of every round that has one."""
    values = []
    for r in range(1, rounds + 1):
        try:
            v = get(r)
        except (KeyError, TypeError, IndexError, OSError, ValueError):
            v = None
        if v is not None:
            values.append(v)
    return values


def span(values, digits=1, unit="", grouped=False):
    if not values:
        return "n/a"
    def fmt(v):
        return f"{v:,.0f}" if grouped else f"{v:.{digits}f}"
    lo, hi = fmt(min(values)), fmt(max(values))
    return (lo if lo == hi else f"{lo}–{hi}") + unit


def ratio(a, b, digits=2):
    return span([x / y for x, y in zip(a, b) if y], digits, "×")


def find(benchmarks, key):
    """The benchmark named key, or key with the suffixes Google Benchmark adds."""
    if key in benchmarks:
        return benchmarks[key]
    for name, b in benchmarks.items():
        if name.startswith(key + "/"):
            return b
    raise KeyError(key)


def bench_value(name, bench, field, scale=1.0):
    return per_round(lambda r: find(gbench(name, r), bench)[field] * scale)


rows = []
text = lambda bench, field="bytes": bench_value("text_bench", bench, field)
rows.append(("bytes to draw a full question screen", span(text("Ours_FullScreen"), grouped=True),
             "ncurses " + span(text("Ncurses_FullScreen"), grouped=True), "`build/bin/text_bench`"))
rows.append(("bytes to change one question screen into the next (two screens of the bench)",
             span(text("Ours_NextQuestion"), grouped=True),
             "ncurses " + span(text("Ncurses_NextQuestion"), grouped=True), "`build/bin/text_bench`"))
for n in (1, 2):
    rows.append((f"bytes from question {n} to {n + 1} of a real `infotest_a` run, typed key by key",
                 span(text(f"Ours_RealQuestionChange/question:{n}"), grouped=True),
                 "ncurses " + span(text(f"Ncurses_RealQuestionChange/question:{n}"), grouped=True),
                 "`build/bin/text_bench`"))
ours_full, ours_next = text("Ours_FullScreen", "cpu_time"), text("Ours_NextQuestion", "cpu_time")
curses_full, curses_next = text("Ncurses_FullScreen", "cpu_time"), text("Ncurses_NextQuestion", "cpu_time")
us = lambda values: [v / 1000 for v in values]  # ns to µs
rows.append(("CPU time to encode a full screen / the next screen",
             f"{span(us(ours_full), 1, ' µs')} / {span(us(ours_next), 1, ' µs')}",
             f"ncurses {span(us(curses_full), 0, ' µs')} / {span(us(curses_next), 0, ' µs')}",
             "`build/bin/text_bench`"))

def hyper_means(name, index):
    return per_round(lambda r: hyper(r, name)[index]["mean"] * 1000)


def hyper_cpu(name, index):
    return per_round(lambda r: (hyper(r, name)[index]["user"] + hyper(r, name)[index]["system"]) * 1000)


def startup(name, ours, peer):
    """Wall time (and the CPU time of user and system) against the peer's."""
    a, b = hyper_means(name, ours), hyper_means(name, peer)
    ca, cb = hyper_cpu(name, ours), hyper_cpu(name, peer)
    return (f"{span(a, 1, ' ms')} ({span(ca, 1, ' ms')} CPU)",
            f"{span(b, 1, ' ms')} ({span(cb, 1, ' ms')} CPU); wall {ratio(a, b)}, CPU {ratio(ca, cb)}")


ours, peer = startup("terminal.json", 1, 0)
rows.append(("start-up of a text program in a terminal, to its end (pseudo-terminal, keys typed ahead)",
             ours, "hello-world C++ " + peer, "`bench/startup.sh`"))
ours, peer = startup("headless.json", 1, 0)
rows.append(("start-up of a text program headless (dump), to its end", ours, "hello-world C++ " + peer,
             "`bench/startup.sh`"))
info, info_sdl = hyper_means("infotest.json", 0), hyper_means("infotest.json", 1)
rss = per_round(lambda r: [int(x) / 1024 for x in open(os.path.join(out, f"startup.{r}", "rss.txt")).read().split()])
rows.append(("start-up of `infotest_a` (headless, input ends at once)",
             f"{span(info, 1, ' ms')}, {span([x[0] for x in rss], 1, ' MB')}",
             f"the same with SDL2 loaded: {span(info_sdl, 1, ' ms')}, {span([x[1] for x in rss], 1, ' MB')}",
             "`bench/startup.sh`"))
idle = per_round(lambda r: [int(x) for x in open(os.path.join(out, f"startup.{r}", "idle.txt")).read().split()])
if idle:
    ticks, demo_ns, sleep_ns, seconds = idle[0]
    rows.append((f"CPU while waiting {seconds} s for a key", f"{ticks} ticks, {demo_ns / 1e6:.3f} ms on CPU",
                 f"`sleep`: {sleep_ns / 1e6:.3f} ms on CPU", "`bench/startup.sh`"))

paired = "BM_WholeTestRunAgainstHello"
run = bench_value("runner_bench", paired, "run_ms")
hello = bench_value("runner_bench", paired, "hello_ms")
times = bench_value("runner_bench", paired, "x_hello")
rows.append(("a whole scripted test run (36 answers, dump, fast), CPU of the process", span(run, 2, " ms"),
             f"hello-world C++ process (iostream), started before each run: {span(hello, 2, ' ms')} "
             f"({span(times, 2, '×')})", "`build/bin/runner_bench`"))

names = {1: "solid", 2: "LineFill", 11: "CloseDotFill"}
for style, name in names.items():
    bench = f"BM_BarAgainstMemset/style:{style}"
    bar = bench_value("graphics_bench", bench, "bar_us")
    mem = bench_value("graphics_bench", bench, "memset_us")
    times = bench_value("graphics_bench", bench, "x_memset")
    rows.append((f"`Bar` of the full screen, {name}, CPU", span(bar, 2, " µs"),
                 f"`memset` of the same bytes {span(mem, 2, ' µs')} ({span(times, 2, '×')})",
                 "`build/bin/graphics_bench`"))

notes = []
if machine["window"]:
    win = lambda bench, field: bench_value("window_bench", bench, field)
    rows.append(("a frame from colour indices to pixels (byte shuffles)",
                 f"{span(win('BM_FrameToArgb', 'cpu_time'), 0, ' µs')} CPU",
                 f"a table lookup per pixel: {span(win('BM_FrameToArgbPortable', 'cpu_time'), 0, ' µs')}",
                 "`build/bin/window_bench`"))
if machine["window"] == "all":
    rows.append(("presenting a frame to the window",
                 f"{span(win('BM_Present', 'cpu_time'), 1, ' µs')} CPU ({span(win('BM_Present', 'real_time'), 0, ' µs')} wall)",
                 "", "`build/bin/window_bench` (own Xvfb)"))
    opened = win("BM_OpenWindowDisplay", "real_time")
    bare = win("BM_BareSdlWindow/software:1", "real_time")
    rows.append(("opening the window (viewer process), one frame, closing", span(opened, 0, " ms"),
                 f"a bare SDL window in the process, same renderer: {span(bare, 0, ' ms')} ({ratio(opened, bare)})",
                 "`build/bin/window_bench` (own Xvfb)"))
else:
    notes.append("The window rows are left out: Xvfb is not installed.")

mem_gb = int(machine["mem_kb"]) / 1024 / 1024
print(f"Measured on {machine['cpu']}, {machine['nproc']} CPUs, {mem_gb:.0f} GB memory; load average "
      f"{machine['load_start']} at the start, {machine['load_end']} at the end; {rounds} rounds, each figure "
      f"next to its peer in every round; ranges are lowest–highest over the rounds "
      f"({int(machine['seconds'])} s in all).")
print()
print("| what | urok | peer | command |")
print("|---|---|---|---|")
for what, ours, peer, command in rows:
    print(f"| {what} | {ours} | {peer} | {command} |")
for note in notes:
    print()
    print(note)
