#!/usr/bin/env python3
"""What a window costs while nothing moves.

Each command is started, left to open and settle, then the processor time of it and its
children (the fetch helper), every thread, over the next ten seconds is read from the
scheduler's own count (/proc/PID/task/TID/schedstat, nanoseconds). The threads are looked at
every 50 ms, so one that ends meanwhile (the sound device closing, the helper ending) still
counts up to its end. Commands run in turn, round after round, so the machine's load falls on
each alike; the medians and spreads are printed.

    DISPLAY=:N bench/idle_cpu.py [--rounds N] [--settle S] [--span S] 'COMMAND ...' ['COMMAND ...' ...]
"""
import argparse, os, shlex, statistics, subprocess, sys, time


def tree(pid):
    pids = [pid]
    for p in pids:
        for task in os.listdir(f"/proc/{p}/task") if os.path.isdir(f"/proc/{p}/task") else []:
            try:
                with open(f"/proc/{p}/task/{task}/children") as f:
                    pids += [int(c) for c in f.read().split()]
            except OSError:
                pass
    return pids


def sample(pid, seen):
    for p in tree(pid):
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in tasks:
            try:
                with open(f"/proc/{p}/task/{t}/schedstat") as f:
                    seen[(p, t)] = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass


def measure(command, settle, span):
    child = subprocess.Popen(shlex.split(command), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(settle)
        before = {}
        sample(child.pid, before)
        seen = dict(before)
        end = time.monotonic() + span
        while time.monotonic() < end:
            time.sleep(0.05)
            sample(child.pid, seen)
        # A thread born meanwhile counts from nothing.
        return sum(v - before.get(k, 0) for k, v in seen.items()) / 1e6
    finally:
        child.terminate()
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--settle", type=float, default=3)
    parser.add_argument("--span", type=float, default=10)
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("idle_cpu.py: no DISPLAY")
    runs = {c: [] for c in args.commands}
    for r in range(args.rounds):
        for c in args.commands:
            ms = measure(c, args.settle, args.span)
            runs[c].append(ms)
            print(f"round {r + 1}: {c}: {ms:.2f} ms over {args.span:g} s", flush=True)
    for c, r in runs.items():
        print(f"{c}: median {statistics.median(r):.2f} ms ({min(r):.2f}-{max(r):.2f}), {len(r)} runs")


if __name__ == "__main__":
    main()
