#!/usr/bin/env python3
"""Times turnconv on generated reports of growing size against a one-pass
baseline over the same file, `mawk '{ n += NF } END { print n }'`.

For every size it writes a report with make_report.py, runs the game's
first run once (untimed) so that the map file exists, and then makes
paired runs: turnconv (a later run of the game, as every turn after the
first is) and mawk on the same file, alternating which goes first. It
prints the median wall time of each, their ratio, turnconv's peak memory
(its largest resident set, from GNU time when installed) and turnconv's
time per megabyte,
which stays flat when the time grows linearly with the report's size.

With --check it exits 1 unless, on the largest report, turnconv's median
is below mawk's and its peak memory is below 4 times the report's size
plus 8 MB.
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

# planets, races, group lines; the last is the largest report a game makes
# and more.
SIZES = [
    (125, 8, 2500),
    (250, 15, 5000),
    (500, 30, 10000),
    (1000, 60, 20000),
    (1000, 60, 40000),
    (1000, 60, 80000),
]
GALAXY = 400


def timed(argv, cwd, stdin_bytes=None):
    """Runs argv; gives (seconds, peak resident set in bytes, exit status)."""
    stdin = subprocess.PIPE if stdin_bytes is not None else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if stdin_bytes is not None:
        proc.stdin.write(stdin_bytes)
        proc.stdin.close()
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_maxrss * 1024, proc.returncode


def remove_target(cwd):
    try:
        os.remove(os.path.join(cwd, "out.rep"))
    except FileNotFoundError:
        pass


def peak_memory(argv, cwd):
    """turnconv's largest resident set in bytes, and how it was measured.

    GNU time reports the child it starts itself; the resident set that
    wait4 gives for a child of this script also counts the Python process
    it was forked from, so it serves only as an upper bound."""
    gnu_time = "/usr/bin/time"
    if os.access(gnu_time, os.X_OK):
        with tempfile.NamedTemporaryFile("r", suffix=".rss") as out:
            subprocess.run([gnu_time, "-f", "%M", "-o", out.name] + argv, cwd=cwd,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
            return int(out.read().split()[-1]) * 1024, "GNU time"
    return timed(argv, cwd)[1], "wait4, upper bound"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(HERE, "..", "build", "release", "turnconv"))
    parser.add_argument("--runs", type=int, default=11, help="paired runs per size")
    parser.add_argument("--check", action="store_true", help="fail unless the targets are met")
    parser.add_argument("--keep", help="keep the generated reports in this directory")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    mawk = shutil.which("mawk")
    if mawk is None:
        sys.exit("mawk is not installed (apt-get install mawk)")
    if not os.access(binary, os.X_OK):
        sys.exit(f"no turnconv at {binary}; build it first (make build)")

    work = args.keep or tempfile.mkdtemp(prefix="turnconv-bench-")
    os.makedirs(work, exist_ok=True)
    rows = []
    try:
        for planets, races, groups in SIZES:
            cwd = os.path.join(work, f"p{planets}-r{races}-g{groups}")
            shutil.rmtree(cwd, ignore_errors=True)
            os.makedirs(cwd)
            report = os.path.join(cwd, "turn.rep")
            with open(report, "wb") as out:
                subprocess.run([sys.executable, os.path.join(HERE, "make_report.py"),
                                "--planets", str(planets), "--races", str(races),
                                "--groups", str(groups), "--size", str(GALAXY)],
                               stdout=out, check=True)
            size = os.path.getsize(report)
            with open(report, "rb") as f:
                lines = f.read().count(b"\n")
            _, _, status = timed([binary, "turn.rep"], cwd, f"{GALAXY}\n".encode())
            if status != 0:
                sys.exit(f"the first run on {report} ended with status {status}")
            ours, theirs = [], []
            convert = [binary, "turn.rep", "out.rep"]
            baseline = [mawk, "{ n += NF } END { print n }", "turn.rep"]
            for i in range(args.runs):
                pair = [(convert, ours), (baseline, theirs)]
                if i % 2:
                    pair.reverse()
                for argv, into in pair:
                    # Every turn's target report is a new file (its name
                    # holds the turn number). Left from the run before, an
                    # 8 MB target would cost the file system some
                    # milliseconds to truncate, which a real turn never pays.
                    if argv is convert:
                        remove_target(cwd)
                    seconds, _, status = timed(argv, cwd)
                    if status != 0:
                        sys.exit(f"{argv[0]} ended with status {status} on {report}")
                    into.append(seconds)
            remove_target(cwd)
            peak, how = peak_memory(convert, cwd)
            rows.append((planets, races, groups, size, lines, statistics.median(ours),
                         statistics.median(theirs), peak))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print(f"{'planets':>7} {'races':>5} {'groups':>6} {'MB':>6} {'lines':>7} "
          f"{'turnconv ms':>11} {'mawk ms':>8} {'ratio':>6} {'peak MB':>8} {'limit MB':>8} "
          f"{'ms/MB':>6}")
    for planets, races, groups, size, lines, ours, theirs, peak in rows:
        mb = size / 1e6
        limit = 4 * size + 8 * 1024 * 1024
        print(f"{planets:>7} {races:>5} {groups:>6} {mb:>6.2f} {lines:>7} "
              f"{ours * 1e3:>11.1f} {theirs * 1e3:>8.1f} {ours / theirs:>6.2f} "
              f"{peak / 2**20:>8.1f} {limit / 2**20:>8.1f} {ours * 1e3 / mb:>6.1f}")
    print(f"medians of {args.runs} paired runs; peak = turnconv's largest resident set ({how})")

    if args.check:
        _, _, _, size, _, ours, theirs, peak = rows[-1]
        failed = []
        if ours >= theirs:
            failed.append(f"turnconv {ours * 1e3:.1f} ms is not below mawk {theirs * 1e3:.1f} ms")
        if peak >= 4 * size + 8 * 1024 * 1024:
            failed.append(f"peak memory {peak / 2**20:.1f} MB is over the limit")
        for message in failed:
            print("FAILED:", message)
        if failed:
            sys.exit(1)


if __name__ == "__main__":
    main()
