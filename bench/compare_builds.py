#!/usr/bin/env python3
"""Times two or more turnconv builds side by side on one generated report:
alternating later runs of the game, each pinned to one processor, the
target report removed before every run, and the median processor time
(user + system, from wait4) and wall time of each build.

    compare_builds.py build-before/turnconv build/release/turnconv

On a shared machine only builds measured in one such loop compare well;
instructions (callgrind) are steadier still (see docs/benchmark.md).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GALAXY = 400


def run_once(argv, cwd, stdin_bytes=None):
    """(processor seconds, wall seconds) of one run; exits on a failure."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd,
                            stdin=subprocess.PIPE if stdin_bytes else subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if stdin_bytes:
        proc.stdin.write(stdin_bytes)
        proc.stdin.close()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} ended with status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binaries", nargs="+")
    parser.add_argument("--runs", type=int, default=31, help="runs of each build")
    parser.add_argument("--cpu", type=int, help="the processor (default: the first allowed)")
    parser.add_argument("--planets", type=int, default=1000)
    parser.add_argument("--races", type=int, default=60)
    parser.add_argument("--groups", type=int, default=80000)
    parser.add_argument("--seed", type=int, default=4)
    args = parser.parse_args()
    binaries = [os.path.abspath(b) for b in args.binaries]
    cpu = args.cpu if args.cpu is not None else min(os.sched_getaffinity(0))
    work = tempfile.mkdtemp(prefix="turnconv-compare-")
    try:
        with open(os.path.join(work, "turn.rep"), "wb") as out:
            subprocess.run([sys.executable, os.path.join(HERE, "make_report.py"),
                            "--planets", str(args.planets), "--races", str(args.races),
                            "--groups", str(args.groups), "--size", str(GALAXY),
                            "--seed", str(args.seed)], stdout=out, check=True)
        # The game's first run asks the galaxy size and writes the map file.
        run_once([binaries[0], "turn.rep"], work, f"{GALAXY}\n".encode())
        # The child inherits the processor this script is pinned to.
        os.sched_setaffinity(0, {cpu})
        cpu_times = {b: [] for b in binaries}
        walls = {b: [] for b in binaries}
        for i in range(args.runs):
            order = binaries[i % len(binaries):] + binaries[:i % len(binaries)]
            for binary in order:
                target = os.path.join(work, "out.rep")
                if os.path.exists(target):
                    os.remove(target)
                processor, wall = run_once([binary, "turn.rep", "out.rep"], work)
                cpu_times[binary].append(processor)
                walls[binary].append(wall)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"processor {cpu}, medians of {args.runs} alternating runs (ms):")
    for binary in binaries:
        print(f"  {statistics.median(cpu_times[binary]) * 1e3:6.2f} processor "
              f"{statistics.median(walls[binary]) * 1e3:6.2f} wall  {binary}")


if __name__ == "__main__":
    main()
