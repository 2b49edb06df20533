#!/usr/bin/env python3
"""Times turnconv on generated reports of growing size against a one-pass
baseline over the same file, `mawk '{ n += NF } END { print n }'`, and a
`cp` of the same file.

For every size it writes a report with make_report.py, runs the game's
first run once (untimed) so that the map file exists, and then makes
alternating runs of the three commands (turnconv a later run of the game,
as every turn after the first is) on all processors, on two of them and
pinned to one. For each it prints the median wall time and the median
processor time (user + system, from wait4), turnconv's figures as ratios
to the others', and its processor time per megabyte, which stays flat when
the time grows linearly with the report's size; then turnconv's peak
memory (its largest resident set, from GNU time when installed).

With --check it exits 1 unless, on the largest report, turnconv's
processor time pinned to one core is below mawk's, its wall time on all
processors is below half of mawk's and at most 3 times cp's, and its peak
memory is at most the report's size plus 5 MiB.

With --least-work it also builds and times bench/least_work.cc, a plain
sketch of the least work that converting the group tables takes (double
precision, no exact rounding, no map file, no other section), as a
yardstick for what one core can do with these reports, with turnconv's
processor time over the sketch's.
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


def memory_limit(size):
    """The most memory a conversion of a report of `size` bytes may hold: the
    report itself and a few megabytes."""
    return size + 5 * 2**20


def timed(argv, cwd, stdin_bytes=None, cpus=None):
    """Runs argv, on the processors `cpus` when given (all otherwise);
    gives (wall seconds, processor seconds (user + system), peak resident
    set in bytes, exit status)."""
    stdin = subprocess.PIPE if stdin_bytes is not None else subprocess.DEVNULL
    # The child inherits this script's processors. A function run in the
    # child before exec would make Popen copy the whole Python process
    # instead of starting the command directly, which adds about 3 ms to
    # every command's wall time and some to its processor time.
    allowed = os.sched_getaffinity(0)
    if cpus:
        os.sched_setaffinity(0, cpus)
    try:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    finally:
        if cpus:
            os.sched_setaffinity(0, allowed)
    if stdin_bytes is not None:
        proc.stdin.write(stdin_bytes)
        proc.stdin.close()
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, proc.returncode


def remove_file(cwd, name):
    try:
        os.remove(os.path.join(cwd, name))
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
    return timed(argv, cwd)[2], "wait4, upper bound"


def processor_settings():
    """(name, processors) for every setting measured: all processors this
    process may use, two of them, and one."""
    allowed = sorted(os.sched_getaffinity(0))
    settings = [(f"all {len(allowed)}", set(allowed))]
    if len(allowed) > 2:
        settings.append(("2 cores", set(allowed[:2])))
    settings.append(("1 core", {allowed[0]}))
    return settings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(HERE, "..", "build", "release", "turnconv"))
    parser.add_argument("--runs", type=int, default=11, help="paired runs per size and setting")
    parser.add_argument("--check", action="store_true", help="fail unless the targets are met")
    parser.add_argument("--keep", help="keep the generated reports in this directory")
    parser.add_argument("--sizes", type=int, default=len(SIZES),
                        help="measure only the first N sizes")
    parser.add_argument("--least-work", action="store_true",
                        help="time bench/least_work.cc alongside")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    mawk = shutil.which("mawk")
    cp = shutil.which("cp")
    if mawk is None:
        sys.exit("mawk is not installed (apt-get install mawk)")
    if not os.access(binary, os.X_OK):
        sys.exit(f"no turnconv at {binary}; build it first (make build)")
    settings = processor_settings()

    work = args.keep or tempfile.mkdtemp(prefix="turnconv-bench-")
    os.makedirs(work, exist_ok=True)
    least_work = None
    if args.least_work:
        least_work = os.path.join(work, "least_work")
        subprocess.run(["g++", "-std=c++20", "-O2", "-o", least_work,
                        os.path.join(HERE, "least_work.cc")], check=True)
    rows = []
    try:
        for planets, races, groups in SIZES[:args.sizes]:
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
            *_, status = timed([binary, "turn.rep"], cwd, f"{GALAXY}\n".encode())
            if status != 0:
                sys.exit(f"the first run on {report} ended with status {status}")
            commands = {
                "turnconv": [binary, "turn.rep", "out.rep"],
                "mawk": [mawk, "{ n += NF } END { print n }", "turn.rep"],
                "cp": [cp, "turn.rep", "copy.rep"],
            }
            if least_work:
                commands["least work"] = [least_work, "turn.rep", "least.rep"]
            # Every turn's target report is a new file (its name holds the
            # turn number), and so is every copy: left from the run before,
            # an 8 MB file would cost the file system some milliseconds to
            # truncate, which a real turn never pays.
            leftovers = {"turnconv": ["out.rep"], "cp": ["copy.rep"],
                         "least work": ["least.rep", "least.rep.types"]}
            figures = {}  # (setting, command) -> (median wall, median processor)
            for setting, cpus in settings:
                walls = {name: [] for name in commands}
                cpu_times = {name: [] for name in commands}
                for i in range(args.runs):
                    order = list(commands)
                    order = order[i % len(order):] + order[:i % len(order)]
                    for name in order:
                        for leftover in leftovers.get(name, []):
                            remove_file(cwd, leftover)
                        wall, cpu, _, status = timed(commands[name], cwd, cpus=cpus)
                        if status != 0:
                            sys.exit(f"{name} ended with status {status} on {report}")
                        walls[name].append(wall)
                        cpu_times[name].append(cpu)
                for name in commands:
                    figures[(setting, name)] = (statistics.median(walls[name]),
                                                statistics.median(cpu_times[name]))
            for names in leftovers.values():
                for name in names:
                    remove_file(cwd, name)
            peak, how = peak_memory(commands["turnconv"], cwd)
            remove_file(cwd, "out.rep")
            rows.append((planets, races, groups, size, lines, figures, peak))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print("Wall and processor (user + system) time in ms, medians of "
          f"{args.runs} alternating runs per setting; ratios are turnconv's figure "
          "over the other command's.")
    for setting, _ in settings:
        print()
        print(f"{setting}:")
        print(f"{'planets':>7} {'groups':>6} {'MB':>5} "
              f"{'wall':>6} {'mawk':>6} {'cp':>5} {'/mawk':>6} {'/cp':>5}  "
              f"{'cpu':>6} {'mawk':>6} {'/mawk':>6} {'cpu/MB':>6}")
        for planets, _, groups, size, _, figures, _ in rows:
            ours_wall, ours_cpu = figures[(setting, "turnconv")]
            mawk_wall, mawk_cpu = figures[(setting, "mawk")]
            cp_wall, _ = figures[(setting, "cp")]
            mb = size / 1e6
            print(f"{planets:>7} {groups:>6} {mb:>5.2f} "
                  f"{ours_wall * 1e3:>6.1f} {mawk_wall * 1e3:>6.1f} {cp_wall * 1e3:>5.1f} "
                  f"{ours_wall / mawk_wall:>6.2f} {ours_wall / cp_wall:>5.2f}  "
                  f"{ours_cpu * 1e3:>6.1f} {mawk_cpu * 1e3:>6.1f} {ours_cpu / mawk_cpu:>6.2f} "
                  f"{ours_cpu * 1e3 / mb:>6.1f}")
    if least_work:
        print()
        print("least work (bench/least_work.cc), its figures and their ratios to mawk's, and "
              "turnconv's processor time over its:")
        print(f"{'setting':>8} {'planets':>7} {'groups':>6} {'wall':>6} {'/mawk':>6} "
              f"{'cpu':>6} {'/mawk':>6} {'ours/it':>7}")
        for setting, _ in settings:
            for planets, _, groups, _, _, figures, _ in rows:
                wall, cpu = figures[(setting, "least work")]
                mawk_wall, mawk_cpu = figures[(setting, "mawk")]
                ours_cpu = figures[(setting, "turnconv")][1]
                print(f"{setting:>8} {planets:>7} {groups:>6} {wall * 1e3:>6.1f} "
                      f"{wall / mawk_wall:>6.2f} {cpu * 1e3:>6.1f} {cpu / mawk_cpu:>6.2f} "
                      f"{ours_cpu / cpu:>7.2f}")
    print()
    print(f"{'planets':>7} {'groups':>6} {'MB':>5} {'lines':>7} {'peak MiB':>8} {'limit':>6}")
    for planets, _, groups, size, lines, _, peak in rows:
        print(f"{planets:>7} {groups:>6} {size / 1e6:>5.2f} {lines:>7} "
              f"{peak / 2**20:>8.2f} {memory_limit(size) / 2**20:>6.2f}")
    print(f"peak = turnconv's largest resident set ({how}); limit = the report's size plus 5 MiB")

    if args.check:
        _, _, _, size, _, figures, peak = rows[-1]
        all_cores, one_core = settings[0][0], settings[-1][0]
        failed = []
        ours_cpu, mawk_cpu = figures[(one_core, "turnconv")][1], figures[(one_core, "mawk")][1]
        if ours_cpu >= mawk_cpu:
            failed.append(f"on one core turnconv takes {ours_cpu * 1e3:.1f} ms of processor "
                          f"time, mawk {mawk_cpu * 1e3:.1f} ms")
        ours_wall, mawk_wall = figures[(all_cores, "turnconv")][0], figures[(all_cores, "mawk")][0]
        cp_wall = figures[(all_cores, "cp")][0]
        if ours_wall >= 0.5 * mawk_wall:
            failed.append(f"on all cores turnconv takes {ours_wall * 1e3:.1f} ms, not below half "
                          f"of mawk's {mawk_wall * 1e3:.1f} ms")
        if ours_wall > 3 * cp_wall:
            failed.append(f"on all cores turnconv takes {ours_wall * 1e3:.1f} ms, over 3 times "
                          f"cp's {cp_wall * 1e3:.1f} ms")
        if peak > memory_limit(size):
            failed.append(f"peak memory {peak / 2**20:.1f} MB is over the limit")
        for message in failed:
            print("FAILED:", message)
        if failed:
            sys.exit(1)


if __name__ == "__main__":
    main()
