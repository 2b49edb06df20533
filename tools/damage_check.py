#!/usr/bin/env python3
"""Damages reports as mail programs, editors and cut downloads do, and
checks that the built turnconv refuses every damaged one and none of the
intact ones.

Each damaged report is converted in a scratch directory that has already
converted the turn before (turn 1 of the example game for turn2.rep; the
intact report itself for a generated one). A fold, a cut or a quote must
end with status 1, the refusal message, and every file of the directory as
it was. The other changes (no-break spaces, joined lines, an undecoded
quoted-printable body, decimal commas, typographic minus signs, zero-width
spaces, tabs for blanks) may also be converted where the report's meaning
is certain (no-break spaces read as blanks, tabs at the report's own tab
stops), but must never leave a map record other than the intact report's:
the table counts runs, refusals, conversions to the intact report's map and
target, and wrong map records. An intact report must never be refused.

    tools/damage_check.py [--binary build/release/turnconv] [--random 50]
"""

import argparse
import concurrent.futures
import os
import quopri
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REFUSAL = "looks damaged at line"
# The four size sets of bench/dump_outputs.sh and some small reports.
SIZE_SETS = [(125, 8, 2500, 1), (250, 15, 5000, 2), (1000, 60, 20000, 3), (1000, 60, 80000, 4)]
DAMAGED_SIZES = [(2, 1, 1, 11), (40, 3, 60, 12), (125, 8, 2500, 1), (1000, 60, 20000, 3)]
# Column lines (blanks and tabs removed) and the headings whose rows follow
# at once: the table rows a cut download may stop in.
CUT_IN_LAST_WORD = "cut inside a row's last word"
COLUMN_KEYS = ("G#TDWS", "#NVAW", "#TDWSC", "ONPI$MCP", "RaceDWSCRTurn", "NDAWSC", "ODRSM",
               "DWSC", "N$MCE", "NPCU", "XYR")


def generate(planets, races, groups, seed):
    return subprocess.run(
        [sys.executable, os.path.join(HERE, "bench", "make_report.py"), "--planets", str(planets),
         "--races", str(races), "--groups", str(groups), "--seed", str(seed)],
        check=True, stdout=subprocess.PIPE).stdout


def example_game():
    """Both turns as examples/make_game.py writes them, in a scratch copy."""
    work = tempfile.mkdtemp(prefix="damage-game-")
    try:
        shutil.copy(os.path.join(HERE, "examples", "make_game.py"), work)
        subprocess.run([sys.executable, os.path.join(work, "make_game.py")], check=True,
                       stdout=subprocess.DEVNULL)
        return [open(os.path.join(work, n), "rb").read() for n in ("turn1.rep", "turn2.rep")]
    finally:
        shutil.rmtree(work)


def fold(report, width, at_blanks, restore_cr):
    command = "tr -d '\\r' | fold %s -w %d" % ("-s" if at_blanks else "", width)
    if restore_cr:
        command += " | sed 's/$/\\r/'"
    return subprocess.run(command, shell=True, input=report, check=True,
                          stdout=subprocess.PIPE).stdout


def table_row_spans(report):
    """(start, end) of every table row's text, end before its line end."""
    spans, in_table, start = [], False, 0
    for raw in report.split(b"\n"):
        text = raw.rstrip(b"\r").decode("latin-1")
        stripped = text.replace(" ", "").replace("\t", "")
        if not stripped:
            in_table = False
        elif in_table:
            spans.append((start, start + len(text)))
        elif stripped.startswith(COLUMN_KEYS) or (text.endswith(" Worlds") and
                                                   not text.startswith("Your")):
            in_table = True
        start += len(raw) + 1
    return spans


def snapshot(directory):
    return {n: open(os.path.join(directory, n), "rb").read() for n in sorted(os.listdir(directory))}


def run(binary, directory, name, stdin=b""):
    p = subprocess.run([binary, "-q", name], cwd=directory, input=stdin,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.returncode, p.stdout.decode("latin-1")


class Game:
    """A scratch directory that converted `before`, the turn before."""

    def __init__(self, binary, before, galaxy, report):
        self.binary = binary
        self.dir = tempfile.mkdtemp(prefix="damage-")
        open(os.path.join(self.dir, "before.rep"), "wb").write(before)
        _, console = run(binary, self.dir, "before.rep", galaxy)
        maps = [n for n in os.listdir(self.dir) if n.endswith(".map")]
        # A small generated report may end with a stop code: the map is kept.
        if REFUSAL in console or not maps:
            raise SystemExit("the turn before did not convert: " + console)
        self.map = maps[0]
        # The planets the intact report teaches the map, the map and target.
        (self.intact_status, _, self.intact, _, self.intact_map,
         self.intact_target) = self._run(report)

    def _map(self):
        return open(os.path.join(self.dir, self.map), "rb").read()

    def _planets(self):
        data = self._map()
        return {data[i:i + 12] for i in range(24, len(data) - 23, 24)}  # positions only

    def _run(self, report, *options):
        """(status, console, positions on the map afterwards, files changed, the
        map, the target with the random planet of groups in space masked); undone."""
        before = snapshot(self.dir)
        open(os.path.join(self.dir, "damaged.rep"), "wb").write(report)
        p = subprocess.run([self.binary, "-q", *options, "damaged.rep"], cwd=self.dir,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
        os.remove(os.path.join(self.dir, "damaged.rep"))
        after = snapshot(self.dir)
        planets = self._planets()
        the_map = self._map()
        targets = [n for n in after if n not in before and n.endswith(".rep")]
        target = re.sub(rb"#\d+ (\S+ 0 0 - In_Space)", rb"#F \1",
                        after[targets[0]]) if targets else None
        # The next damage meets the same directory.
        for name in after:
            if name not in before:
                os.remove(os.path.join(self.dir, name))
        for name, data in before.items():
            open(os.path.join(self.dir, name), "wb").write(data)
        return p.returncode, p.stdout.decode("latin-1"), planets, after != before, the_map, target

    def convert(self, report):
        """(refused, files changed, false planets, false planets with --force,
        converted to the intact map and target, wrong map records)."""
        status, console, planets, changed, the_map, target = self._run(report)
        refused = status == 1 and REFUSAL in console and "Nothing was written" in console
        forced = self._run(report, "--force")[2]
        same = (status == self.intact_status and the_map == self.intact_map and
                target == self.intact_target)
        wrong = 0 if refused else wrong_records(the_map, self.intact_map)
        return (refused, changed, len(planets - self.intact), len(forced - self.intact), same,
                wrong)

    def close(self):
        shutil.rmtree(self.dir)


def wrong_records(the_map, intact_map):
    """Map records (24 bytes each) that differ from the intact run's, and
    records it does not have."""
    records = lambda m: [m[i:i + 24] for i in range(0, len(m) - 23, 24)]
    a, b = records(the_map), records(intact_map)
    return sum(1 for x, y in zip(a, b) if x != y) + abs(len(a) - len(b))


# The changes that are no fold, cut or quote: they are refused, or
# converted only to the intact report's map.
OTHER_CHANGES = ("no-break spaces", "joined", "quoted-printable", "decimal comma",
                 "typographic minus", "zero-width", "tabs")


def join_short_lines(report, limit=40):
    """A mail program's "remove extra line breaks": a short line and the
    line after it made one, with a blank between."""
    lines, out, i = report.split(b"\r\n"), [], 0
    while i < len(lines):
        line = lines[i]
        if 0 < len(line) < limit and i + 1 < len(lines) and lines[i + 1]:
            out.append(line + b" " + lines[i + 1])
            i += 2
        else:
            out.append(line)
            i += 1
    return b"\r\n".join(out)


def nbsp_runs(report):
    """Runs of blanks as a web page's text gives them: no-break spaces and
    blanks in turn."""
    return re.sub(rb"  +", lambda m: b"".join(b"\xc2\xa0" if i % 2 == 0 else b" "
                                           for i in range(len(m.group(0)))), report)


def quoted_printable(report):
    """The body as a mail program encodes it, not decoded again."""
    return quopri.encodestring(report.replace(b"\r\n", b"\n")).replace(b"\n", b"\r\n")


def tabs_for_blanks(report):
    """An editor that saves runs of blanks as tabs at every eighth column."""
    plain = report.replace(b"\r\n", b"\n")
    out = subprocess.run(["unexpand", "-a"], input=plain, check=True,
                         stdout=subprocess.PIPE).stdout
    return out.replace(b"\n", b"\r\n")


def other_changes(report, rng, count):
    spans = table_row_spans(report)
    yield "no-break spaces for blanks (0xA0)", report.replace(b" ", b"\xa0")
    yield "no-break spaces for blanks (UTF-8)", report.replace(b" ", b"\xc2\xa0")
    yield "no-break spaces and blanks in runs (web page)", nbsp_runs(report)
    yield "short lines joined (mail program)", join_short_lines(report)
    for _ in range(count):
        start, end = rng.choice(spans)
        if report[end:end + 2] == b"\r\n" and report[end + 2:end + 3] not in (b"\r", b""):
            yield "one table row joined to the next line", report[:end] + b" " + report[end + 2:]
    yield "quoted-printable body not decoded", quoted_printable(report)
    yield "decimal commas (spreadsheet)", re.sub(rb"(\d)\.(\d)", rb"\1,\2", report)
    yield ("typographic minus signs (word processor)",
           re.sub(rb"(^|[ \t])-(\d)", lambda m: m.group(1) + "\u2212".encode() + m.group(2),
                  report, flags=re.M))
    for _ in range(max(1, count // 4)):
        start, end = rng.choice(spans)
        at = report.find(b" ", start, end)
        if at > 0:
            yield ("a zero-width space in a row (web mail)",
                   report[:at + 1] + b"\xe2\x80\x8b" + report[at + 1:])
    if shutil.which("unexpand"):
        yield "tabs for blanks at every eighth column (editor)", tabs_for_blanks(report)


def damaged_forms(report, rng, cuts):
    """(kind, bytes) of every damaged form of one report."""
    plain = report.replace(b"\r", b"")
    for width in (64, 72, 76, 80):
        for at_blanks in (True, False):
            for cr in (True, False):
                folded = fold(report, width, at_blanks, cr)
                if folded.replace(b"\r", b"") != plain:  # a fold that changed nothing is intact
                    yield ("fold%s -w %d%s" % (" -s" if at_blanks else "", width,
                                                ", CR" if cr else ""), folded)
    spans = table_row_spans(report)
    for _ in range(cuts):
        start, end = rng.choice(spans)
        # Cut before the row's last word, the row loses words or has a word
        # cut short; cut inside the last word, it may keep a whole row's
        # shape (a name or a number without decimals cut short), which no
        # rule tells from a report saved without its last line end: such a
        # cut must only never teach the map a false planet.
        row = report[start:end]
        last_word = start + len(row.rstrip()) - len(row.rstrip().split()[-1])
        if last_word > start + 1:
            yield "cut inside a table line", report[:rng.randint(start + 1, last_word - 1)]
        if end - 1 > last_word + 1:
            yield CUT_IN_LAST_WORD, report[:rng.randint(last_word + 1, end - 1)]
    lines = report.split(b"\r\n")
    yield "quoted with \"> \"", b"\r\n".join(b"> " + l for l in lines)
    yield "quoted with \">\"", b"\r\n".join(b">" + l for l in lines)
    yield from other_changes(report, rng, cuts)


def check_damaged(binary, before, report, galaxy, seed, cuts):
    game = Game(binary, before, galaxy, report)
    try:
        rng = random.Random(seed)
        return [(kind,) + game.convert(data) for kind, data in damaged_forms(report, rng, cuts)]
    finally:
        game.close()


def check_intact(binary, kind, report, before=None, galaxy=b"0\n"):
    """(kind, refused) of one intact report, and of its LF-only form."""
    results = []
    for form, data in ((kind, report), (kind + ", LF only", report.replace(b"\r\n", b"\n"))):
        work = tempfile.mkdtemp(prefix="intact-")
        try:
            if before is not None:
                open(os.path.join(work, "before.rep"), "wb").write(before)
                run(binary, work, "before.rep", galaxy)
            open(os.path.join(work, "report.rep"), "wb").write(data)
            status, console = run(binary, work, "report.rep", galaxy)
            results.append((form, REFUSAL in console))
        finally:
            shutil.rmtree(work)
    return results


def print_table(title, header, rows):
    print(title)
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    for r in [header] + rows:
        print("  " + "  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(HERE, "build", "release", "turnconv"))
    parser.add_argument("--random", type=int, default=50, help="random generated reports")
    parser.add_argument("--cuts", type=int, default=20, help="cuts per damaged report")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    rng = random.Random(args.seed)
    ex = lambda n: open(os.path.join(HERE, "examples", n), "rb").read()
    turn1, turn2 = ex("turn1.rep"), ex("turn2.rep")
    galaxy = b"160\n"

    sizes = list(SIZE_SETS)
    for _ in range(args.random):
        groups = rng.choice([rng.randint(1, 100), rng.randint(1, 5000), rng.randint(1, 80000)])
        sizes.append((rng.randint(2, 1000), rng.randint(1, 60), groups, rng.randint(1, 10**6)))

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        intact = [pool.submit(check_intact, binary, "examples", turn1, None, galaxy),
                  pool.submit(check_intact, binary, "examples", turn2, turn1, galaxy)]
        game1, game2 = example_game()
        intact += [pool.submit(check_intact, binary, "make_game.py", game1, None, galaxy),
                   pool.submit(check_intact, binary, "make_game.py", game2, game1, galaxy)]
        data = os.path.join(HERE, "tests", "data")
        intact += [pool.submit(check_intact, binary, "tests/data",
                               open(os.path.join(data, n), "rb").read(), None, b"400\n")
                   for n in sorted(os.listdir(data)) if n.endswith(".rep")]
        corpus = os.path.join(HERE, "fuzz", "corpus")
        # The corpus's hand-made and generated seeds are reports; what the
        # fuzzer found is random junk, and refusing some of it is fine.
        junk = []
        for n in sorted(os.listdir(corpus)):
            data = open(os.path.join(corpus, n), "rb").read()
            if n.startswith("found-"):
                junk.append(pool.submit(check_intact, binary, "fuzz/corpus junk", data))
            else:
                intact.append(pool.submit(check_intact, binary, "fuzz/corpus seeds", data))
        reports = {s: pool.submit(generate, *s) for s in set(sizes) | set(DAMAGED_SIZES)}
        intact += [pool.submit(check_intact, binary, "make_report.py", reports[s].result(), None,
                               b"400\n") for s in sizes]
        damaged = [pool.submit(check_damaged, binary, turn1, turn2, galaxy, 1, args.cuts)]
        damaged += [pool.submit(check_damaged, binary, reports[s].result(), reports[s].result(),
                                b"400\n", s[3], args.cuts) for s in DAMAGED_SIZES]

        def tally(futures):
            counts = {}
            for future in futures:
                for kind, refused in future.result():
                    runs, bad = counts.get(kind, (0, 0))
                    counts[kind] = (runs + 1, bad + refused)
            return counts

        counts = tally(intact)
        print_table("Intact reports (none may be refused)", ("source", "reports", "refused"),
                    [(k, r, b) for k, (r, b) in counts.items()])
        print_table("Random junk, for information", ("source", "files", "refused"),
                    [(k, r, b) for k, (r, b) in tally(junk).items()])

        table, other = {}, {}
        for future in damaged:
            for kind, refused, changed, false_planets, forced, same, wrong in future.result():
                if any(k in kind for k in OTHER_CHANGES):
                    r = other.setdefault(kind, [0, 0, 0, 0, 0, 0])
                    r[0] += 1
                    r[1] += refused
                    r[2] += not refused and same
                    r[3] += not refused and not same
                    r[4] += wrong
                    r[5] += refused and changed
                    continue
                r = table.setdefault(kind, [0, 0, 0, 0, 0, 0])
                r[0] += 1
                r[1] += refused
                r[2] += not refused
                r[3] += false_planets
                r[4] += changed
                r[5] += forced
        print_table("Damaged reports: turn2.rep and generated reports of %d sizes"
                    % len(DAMAGED_SIZES),
                    ("damage", "runs", "refused", "missed", "false planets", "files changed",
                     "false planets with --force"),
                    [(k,) + tuple(v) for k, v in table.items()])
        print_table("Changed reports, same games",
                    ("change", "runs", "refused", "converted as intact", "converted otherwise",
                     "wrong map records", "files changed when refused"),
                    [(k,) + tuple(v) for k, v in other.items()])

    refused_intact = sum(b for _, b in counts.values())
    missed = sum(v[2] for k, v in table.items() if k != CUT_IN_LAST_WORD)
    missed += sum(v[3] for v in table.values())  # a false planet is never allowed
    changed = (sum(v[4] for k, v in table.items() if k != CUT_IN_LAST_WORD) +
               sum(v[5] for v in other.values()))
    wrong = sum(v[4] for v in other.values())
    sys.exit(1 if refused_intact or missed or changed or wrong else 0)


if __name__ == "__main__":
    main()
