#!/usr/bin/env python3
"""Tries the game's files as a crowd of runs, a killer and a faulty disk
would: converts a generated game of 900 planets with the built program

  - in many conversions of one game started at once (every new planet kept,
    the map whole);
  - killed at random moments, each killed run followed by a retry of the
    same report (the map always whole, the backup after the retry the map
    from before the killed run);
  - under strace's fault injection of one system call at its n-th use (the
    map either the old one or the new one, never torn; after a retry the
    backup is the map from before the failed run);
  - while another program renames a report of another game in and out of
    the target's name (that report never lost without --force, the map
    whole);
  - as two games of one race and turn at once, which want one target name
    (one converts, the other is refused with its map untouched);

and prints the counts. Usage: stress_game_files.py [--binary build/release/turnconv]
[--runs 24] [--kills 300] [--races 400]. Needs Python 3 and, for the
faults, strace.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD = 24


def make_base(work):
    report = subprocess.run(
        [sys.executable, os.path.join(HERE, "..", "bench", "make_report.py"), "--planets", "900",
         "--races", "10", "--groups", "3000", "--seed", "5"],
        check=True, capture_output=True).stdout
    return report


def variant(report, extra=None, size=None):
    """The report with one more planet in a race's table, or with another
    size for one of that race's planets (its map record changes)."""
    text = report
    if size is not None:
        old = b"Face-37  -197.36  78.65  11.40  "
        assert old in text
        text = text.replace(old, b"Face-37  -197.36  78.65  %.2f  " % size)
    if extra is not None:
        anchor = b"Cettoe Worlds\r\n"
        line = b"Far%d  %.2f  %.2f  1.00  10.00  8.00  4.00  (3)\r\n" % (
            extra, -150.25 - extra * 0.5, 150.75)
        text = text.replace(anchor, anchor + line, 1)
    return text


def run(binary, folder, args, stdin=b"", timeout=120, wrap=()):
    return subprocess.run(list(wrap) + [binary] + args, cwd=folder, input=stdin,
                          capture_output=True, timeout=timeout)


def read(folder, name):
    try:
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def whole_map(data, first):
    """A map of whole records that keeps every record of `first` in place
    (positions, and the galaxy record)."""
    if data is None or len(data) % RECORD != 0 or len(data) < len(first):
        return False
    if data[:RECORD] != first[:RECORD]:
        return False
    for at in range(RECORD, len(first), RECORD):
        if data[at:at + 12] != first[at:at + 12]:
            return False
    return True


def leftovers(folder):
    return [n for n in os.listdir(folder) if ".tmp-" in n or n.endswith(".rep.lock")]


def reset_map(folder, first):
    """The map of the first turn, and no backup: the state before a run."""
    with open(os.path.join(folder, "Bench.map"), "wb") as f:
        f.write(first)
    try:
        os.remove(os.path.join(folder, "Bench.map.bak"))
    except FileNotFoundError:
        pass
    return first


def first_turn(binary, base, folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "base.rep"), "wb") as f:
        f.write(base)
    result = run(binary, folder, ["-q", "base.rep", "first.rep"], b"1000\n")
    assert result.returncode == 0, result.stdout
    return read(folder, "Bench.map")


def concurrent(binary, base, work, count):
    folder = os.path.join(work, "concurrent")
    first = first_turn(binary, base, folder)
    for i in range(count):
        with open(os.path.join(folder, "r%d.rep" % i), "wb") as f:
            f.write(variant(base, extra=i))
    procs = [subprocess.Popen([binary, "-q", "r%d.rep" % i, "t%d.rep" % i], cwd=folder,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT) for i in range(count)]
    statuses = [p.wait() for p in procs]
    final = read(folder, "Bench.map")
    planets = (len(final) // RECORD) - 1
    # Every run's new planet, once.
    positions = [final[at:at + 12] for at in range(RECORD, len(final), RECORD)]
    kept = len(set(positions[900:]))
    ok = (all(s == 0 for s in statuses) and whole_map(final, first) and planets == 900 + count
          and kept == count and not leftovers(folder))
    print("concurrent: %d runs of one game at once, statuses 0: %d, planets %d (expected %d), "
          "new planets kept %d/%d, leftovers %d -> %s" % (
              count, statuses.count(0), planets, 900 + count, kept, count,
              len(leftovers(folder)), "held" if ok else "BROKEN"))
    return ok


def kills(binary, base, work, count):
    folder = os.path.join(work, "kills")
    first = first_turn(binary, base, folder)
    rng = random.Random(30)
    killed = whole = undo = finished = 0
    # The kills land anywhere in a run: up to the time a whole run takes.
    with open(os.path.join(folder, "k.rep"), "wb") as f:
        f.write(variant(base, size=4.5))
    start = time.monotonic()
    run(binary, folder, ["-q", "k.rep", "t.rep"])
    span = time.monotonic() - start
    for k in range(count):
        # Each run teaches the map of the first turn a new planet, whose S
        # and R values the map's first save holds as 0: the half-done map
        # a run cut off leaves.
        before = reset_map(folder, first)
        with open(os.path.join(folder, "k.rep"), "wb") as f:
            f.write(variant(base, extra=k % 90, size=5 + k * 0.01))
        p = subprocess.Popen([binary, "-q", "k.rep", "t.rep"], cwd=folder,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0, span))
        p.send_signal(signal.SIGKILL)
        status = p.wait()
        if status == -signal.SIGKILL:
            killed += 1
        else:
            finished += 1
        map_whole, undo_kept = after_interruption(binary, folder, "k.rep", first, before)
        whole += map_whole
        undo += undo_kept
    left = leftovers(folder)
    ok = whole == count and undo == count and not left
    print("kills: %d runs, killed %d, finished before the signal %d; map whole after %d/%d; "
          "backup after the retry = the map before the killed run %d/%d; leftovers %d -> %s" % (
              count, killed, finished, whole, count, undo, count, len(left),
              "held" if ok else "BROKEN"))
    return ok


def after_interruption(binary, folder, report, first, before):
    """After a run that was cut off: whether the map is whole, and whether a
    retry of the same report leaves the backup holding the map as it was
    before the cut-off run."""
    map_whole = whole_map(read(folder, "Bench.map"), first)
    retry = run(binary, folder, ["-q", report, "t.rep"])
    undo_kept = retry.returncode == 0 and read(folder, "Bench.map.bak") == before
    return int(map_whole), int(undo_kept)


FAULTS = [
    ("write", "ENOSPC"), ("fsync", "EIO"), ("rename", "EIO"), ("renameat2", "EIO"),
    ("close", "EIO"), ("ftruncate", "EIO"), ("fchmod", "EPERM"), ("fchown", "EPERM"),
    ("flock", "EIO"), ("pread64", "EIO"), ("pwrite64", "ENOSPC"), ("openat", "EACCES"),
    ("unlink", "EIO"), ("link", "EIO"), ("mmap", "ENOMEM"),
]


def faults(binary, base, work):
    if shutil.which("strace") is None:
        print("faults: strace missing, not run")
        return True
    folder = os.path.join(work, "faults")
    first = first_turn(binary, base, folder)
    tried = failed = whole = undo = 0
    for k, (call, error) in enumerate(FAULTS):
        for when in (1, 2, 3, 4, 5):
            before = reset_map(folder, first)
            with open(os.path.join(folder, "f.rep"), "wb") as f:
                f.write(variant(base, extra=tried % 90, size=6 + tried * 0.01))
            result = run(binary, folder, ["-q", "f.rep", "t.rep"], wrap=(
                "strace", "-f", "-o", "/dev/null", "-e",
                "inject=%s:error=%s:when=%d" % (call, error, when)))
            tried += 1
            if result.returncode != 0:
                failed += 1
            map_whole, undo_kept = after_interruption(binary, folder, "f.rep", first, before)
            whole += map_whole
            undo += undo_kept
    left = leftovers(folder)
    ok = whole == tried and undo == tried and not left
    print("faults: %d injected (%d calls x 5 uses), %d runs ended in failure; map whole after "
          "%d/%d; backup after the retry = the map before the failed run %d/%d; leftovers %d "
          "-> %s" % (tried, len(FAULTS), failed, whole, tried, undo, tried, len(left),
                     "held" if ok else "BROKEN"))
    return ok


def rename_race(binary, base, work, count):
    folder = os.path.join(work, "race")
    first = first_turn(binary, base, folder)
    other = read(folder, "first.rep").replace(b"KOVA Bench Turn", b"KOVA Other Turn", 1)
    lost = torn = replaced = 0
    for k in range(count):
        force = k % 2 == 1
        with open(os.path.join(folder, "other.rep"), "wb") as f:
            f.write(other)
        for name in ("t.rep",):
            try:
                os.remove(os.path.join(folder, name))
            except FileNotFoundError:
                pass
        with open(os.path.join(folder, "r.rep"), "wb") as f:
            f.write(variant(base, size=7 + (k % 400) * 0.01))
        mover = subprocess.Popen(
            ["sh", "-c", "for i in $(seq 200); do mv other.rep t.rep 2>/dev/null; "
             "mv t.rep other.rep 2>/dev/null; done; [ -e other.rep ] || mv t.rep other.rep"],
            cwd=folder)
        result = run(binary, folder, ["-q"] + (["--force"] if force else []) + ["r.rep", "t.rep"])
        mover.wait()
        found = [read(folder, n) for n in ("other.rep", "t.rep")]
        if other not in found:
            if force:
                replaced += 1  # --force replaces what it found, as asked
            else:
                lost += 1
        if not whole_map(read(folder, "Bench.map"), first):
            torn += 1
    left = leftovers(folder)
    ok = lost == 0 and torn == 0 and not left
    print("rename race: %d runs (half with --force) while another report was renamed in and out "
          "of the target's name; lost without --force %d, replaced with --force %d, torn maps %d, "
          "leftovers %d -> %s" % (count, lost, replaced, torn, len(left),
                                   "held" if ok else "BROKEN"))
    return ok


def two_games(binary, base, work, count):
    """Two games of one race and turn, in one folder, converted at once:
    both want the target Zorgo042.rep."""
    other = base.replace(b"Trevalor Bench Turn", b"Trevalor Other Turn", 1)
    maps = {}
    for game, report in ((b"Bench", base), (b"Other", other)):
        folder = os.path.join(work, "two-" + game.decode())
        os.makedirs(folder)
        with open(os.path.join(folder, "r.rep"), "wb") as f:
            f.write(report)
        assert run(binary, folder, ["-q", "r.rep", "x.rep"], b"1000\n").returncode == 0
        # Without its last planet: the run changes the map at start-up.
        maps[game] = read(folder, game.decode() + ".map")[:-RECORD]
    one = untouched = 0
    for k in range(count):
        folder = os.path.join(work, "two-%d" % k)
        os.makedirs(folder)
        for name, data in (("b.rep", base), ("o.rep", other), ("Bench.map", maps[b"Bench"]),
                           ("Other.map", maps[b"Other"])):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        procs = [subprocess.Popen([binary, "-q", name], cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for name in ("b.rep", "o.rep")]
        statuses = [p.wait() for p in procs]
        target = read(folder, "Zorgo042.rep") or b""
        if sorted(statuses) == [0, 1] and target.count(b"Report for Nebrix") == 1:
            one += 1
            loser = "Other" if statuses[0] == 0 else "Bench"
            if (read(folder, loser + ".map") == maps[loser.encode()] and
                    read(folder, loser + ".map.bak") is None):
                untouched += 1
    ok = one == count and untouched == count
    print("two games: %d times two games of one race and turn at once; one converted and one "
          "refused %d/%d, the refused one's map and backup untouched %d/%d -> %s" % (
              count, one, count, untouched, count, "held" if ok else "BROKEN"))
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary",
                        default=os.path.join(HERE, "..", "build", "release", "turnconv"))
    parser.add_argument("--runs", type=int, default=24)
    parser.add_argument("--kills", type=int, default=300)
    parser.add_argument("--races", type=int, default=400)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    work = tempfile.mkdtemp(prefix="turnconv-stress-")
    try:
        base = make_base(work)
        results = [concurrent(binary, base, work, args.runs), kills(binary, base, work, args.kills),
                   faults(binary, base, work), rename_race(binary, base, work, args.races),
                   two_games(binary, base, work, 20)]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
