#!/usr/bin/env python3
"""A lab's pupils finishing at the same moment: how the shared journal's lock
holds up. Two figures, each build's runs interleaved round by round:

  writers: 30 processes append 20 records each to one fresh journal, all
           released at once (journal_append_helper); records per second.
  runs:    30 whole infotest_a runs (headless, answers piped) started at
           once, with a journal and without; the wall time of the batch and
           the ratio of the two.

  bench/journal_contention.py BIN_DIR [BIN_DIR ...] [--rounds N]

Give the bin folder of each build to compare (e.g. an older build first).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

WRITERS = 30
RECORDS = 20
ANSWERS = ("Bondar\n\n" + "2\n" * 36 + "\n").encode()


def writers_round(bin_dir, folder):
    journal = os.path.join(folder, "results.csv")
    if os.path.exists(journal):
        os.unlink(journal)
    read_end, write_end = os.pipe()
    procs = []
    for w in range(WRITERS):
        spool = os.path.join(folder, f"spool-{w}.csv")
        procs.append(subprocess.Popen(
            [os.path.join(bin_dir, "journal_append_helper"), journal, spool, str(w), str(RECORDS), str(read_end)],
            pass_fds=(read_end,)))
    os.close(read_end)
    start = time.perf_counter()
    os.close(write_end)
    for p in procs:
        p.wait()
    elapsed = time.perf_counter() - start
    with open(journal, "rb") as f:
        lines = f.read().count(b"\n") - 1
    if lines != WRITERS * RECORDS:
        sys.exit(f"{bin_dir}: {lines} records, not {WRITERS * RECORDS}")
    return WRITERS * RECORDS / elapsed


def runs_round(bin_dir, folder, journal):
    env = dict(os.environ, UROK_TEXT="dump", UROK_FAST="1", XDG_STATE_HOME=os.path.join(folder, "state"))
    env.pop("UROK_RESULTS", None)
    if journal:
        path = os.path.join(folder, "runs.csv")
        if os.path.exists(path):
            os.unlink(path)
        env["UROK_RESULTS"] = path
    start = time.perf_counter()
    procs = [subprocess.Popen([os.path.join(bin_dir, "infotest_a")], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, env=env) for _ in range(WRITERS)]
    for p in procs:
        p.stdin.write(ANSWERS)
        p.stdin.close()
    for p in procs:
        p.wait()
    return time.perf_counter() - start


def span(values, fmt):
    return f"{fmt.format(min(values))}–{fmt.format(max(values))}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bins", nargs="+")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    rate = {b: [] for b in args.bins}
    with_j = {b: [] for b in args.bins}
    without = {b: [] for b in args.bins}
    with tempfile.TemporaryDirectory(prefix="urok_contention_") as folder:
        for _ in range(args.rounds):
            for b in args.bins:
                rate[b].append(writers_round(b, folder))
            for b in args.bins:
                without[b].append(runs_round(b, folder, False))
                with_j[b].append(runs_round(b, folder, True))
    print(f"load average {os.getloadavg()[0]:.2f}; {args.rounds} rounds, builds interleaved")
    for b in args.bins:
        ratios = [w / o for w, o in zip(with_j[b], without[b])]
        print(f"{b}:")
        print(f"  {WRITERS} writers x {RECORDS} records: {span(rate[b], '{:.0f}')} records/s")
        print(f"  {WRITERS} runs at once: {span(with_j[b], '{:.3f}')} s with a journal, "
              f"{span(without[b], '{:.3f}')} s without; {span(ratios, '{:.2f}')}x")


if __name__ == "__main__":
    main()
