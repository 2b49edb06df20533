#!/usr/bin/env python3
"""Sends and saves reports with the real mail programs of the system and
checks that the built turnconv converts each saved file to what the plain
report gives.

The programs hand their messages to a stand-in for the mail server (a
script that keeps each message in a file); procmail delivers them into an
mbox and a Maildir, formail splits the mbox, Python's mailbox module
writes both, and every message, whichever program sent it, is saved again
with mutt (save-message, and decode-save, which saves it as mutt shows
it), s-nail and bsd-mailx, to a new file and into a mailbox that holds
other mail. mpack's attachment is converted, and each of its
message/partial pieces. Every saved file is converted in a copy of a
folder that converted the turn before, and must give the map of the plain
report's run byte for byte and its target report with the random numbers
of groups in space masked. A mailbox of two turns is converted with --all
in an empty folder, against --all over the plain reports. A refusal is a
result, not a failure; a wrong conversion or a false planet in the map is.
Where a program changed the report itself (mutt's decode-save turns the
Latin-1 letters of a body wrongly labelled UTF-8 into '?'), the report so
changed is the reference, and the table counts it.

    tools/mail_programs_check.py [--binary build/release/turnconv] [--keep DIR]

Needs mutt, mpack, s-nail, bsd-mailx and procmail.
"""

import argparse
import concurrent.futures
import mailbox
import os
import pwd
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from email.message import EmailMessage

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(HERE, "tools"))
sys.dont_write_bytecode = True  # nothing left in tools/
from mail_check import Folder, generate, map_records, run, snapshot  # noqa: E402

ADDRESS = "player@nebrix.example"
END = b"\x1a"  # the end-of-report character many reports end with
WORKERS = 4  # the machine is shared


class Lab:
    """A scratch home: the stand-in mail server, the programs' settings,
    and the files they write."""

    def __init__(self, keep):
        self.dir = keep or tempfile.mkdtemp(prefix="mail-programs-")
        os.makedirs(self.dir, exist_ok=True)
        self.spool = self.path("spool")
        os.makedirs(self.spool, exist_ok=True)
        self.count = 0
        self.lock = threading.Lock()
        self.sendmail = self.path("sendmail")
        self.write("sendmail", "#!/bin/sh\n# keeps what it is given, one file a message\n"
                   "n=$(ls %s | wc -l)\ncat > %s/$n.eml\n"
                   % (shlex.quote(self.spool), shlex.quote(self.spool)))
        os.chmod(self.sendmail, 0o755)
        self.write("muttrc", 'set sendmail="%s"\nset from="%s"\nset use_from=yes\n'
                   "set hostname=nebrix.example\nset copy=no\n"
                   "set confirmcreate=no\nset confirmappend=no\nset mbox_type=mbox\n"
                   "set delete=no\nset move=no\nset sleep_time=0\n" % (self.sendmail, ADDRESS))
        self.write("mailrc", "set sendmail=%s\n" % self.sendmail)
        self.env = dict(os.environ, HOME=self.dir, MAILRC=self.path("mailrc"), TERM="vt100",
                        MAIL=self.path("nomail"))
        # procmail makes the user's system mailbox where there is none,
        # whatever its recipes deliver to; an empty one it made goes again.
        self.system_box = os.path.join("/var/mail", pwd.getpwuid(os.getuid()).pw_name)
        self.had_system_box = os.path.exists(self.system_box)

    def close(self, keep):
        if not keep:
            shutil.rmtree(self.dir)
        if (not self.had_system_box and os.path.isfile(self.system_box)
                and os.path.getsize(self.system_box) == 0):
            os.remove(self.system_box)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(self.path(name), mode) as f:
            f.write(data)
        return self.path(name)

    def fresh(self, name):
        """A path no earlier run left anything at."""
        with self.lock:
            self.count += 1
            return self.path("%d-%s" % (self.count, name))

    def call(self, argv, stdin=b"", tty=False):
        if tty:  # mutt's index wants a terminal
            argv = ["script", "-qec", " ".join(shlex.quote(a) for a in argv), "/dev/null"]
        p = subprocess.run(argv, input=stdin, env=self.env, cwd=self.dir, timeout=60,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if p.returncode != 0:
            raise SystemExit("%s failed (%d): %s" % (argv[0], p.returncode,
                                                     p.stdout.decode("latin-1")[-500:]))

    def sent(self, argv, stdin=b""):
        """The messages the program hands the mail server."""
        before = set(os.listdir(self.spool))
        self.call(argv, stdin)
        new = sorted(set(os.listdir(self.spool)) - before, key=lambda n: int(n.split(".")[0]))
        if not new:
            raise SystemExit("%s handed over no message" % argv[0])
        return [open(os.path.join(self.spool, n), "rb").read() for n in new]

    def deliver_all(self, batches):
        """deliver() for each list of messages. procmail waits a second
        after its first write into an empty mbox, so the mailboxes are
        filled side by side."""
        with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
            return list(pool.map(self.deliver, batches))

    def deliver(self, messages):
        """procmail delivers the messages into a new mbox and a new Maildir:
        (the mbox's bytes, the Maildir files' bytes)."""
        box, maildir = self.fresh("mbox"), self.fresh("Maildir") + "/"
        rc = self.fresh("procmailrc")
        with open(rc, "w") as f:
            f.write(":0c\n%s\n:0\n%s\n" % (maildir, box))
        for m in messages:
            self.call(["procmail", "-f", ADDRESS, rc], m)
        files = sorted(os.listdir(maildir + "new"))
        return (open(box, "rb").read(),
                [open(os.path.join(maildir, "new", n), "rb").read() for n in files])

    def formail_split(self, box):
        out = self.fresh("split")
        os.makedirs(out)
        self.call(["formail", "-b", "-s", "sh", "-c",
                   'cat > "%s/$FILENO"' % out], box)
        return [open(os.path.join(out, n), "rb").read() for n in sorted(os.listdir(out))]

    def saved_by(self, program, box, into=None, how="save"):
        """Every message of the mbox, saved by the program into a file
        (appended to `into`'s bytes where given); `how` is mutt's function
        for it, save-message or decode-save (the message as it shows it)."""
        source = self.fresh("inbox")
        with open(source, "wb") as f:
            f.write(box)
        target = self.fresh("saved")
        if into is not None:
            with open(target, "wb") as f:
                f.write(into)
        if program == "mutt":
            self.call(["mutt", "-F", self.path("muttrc"), "-R", "-f", source, "-e",
                       'push "<tag-pattern>~A<enter><tag-prefix><%s>%s<enter><quit>"'
                       % ("save-message" if how == "save" else how, target)], tty=True)
        elif program == "s-nail":
            self.call(["s-nail", "-:/", "-N", "-R", "-f", source], b"save * %s\nquit\n" % target.encode())
        else:
            self.call(["bsd-mailx", "-n", "-N", "-f", source], b"s * %s\nquit\n" % target.encode())
        return open(target, "rb").read()


def python_boxes(messages):
    """The messages added to an mbox and a Maildir by Python's mailbox
    module: (the mbox's bytes, the Maildir files' bytes)."""
    work = tempfile.mkdtemp(prefix="mail-py-")
    try:
        box = mailbox.mbox(os.path.join(work, "box"))
        md = mailbox.Maildir(os.path.join(work, "md"))
        for m in messages:
            box.add(m)
            md.add(m)
        box.close()
        files = [open(os.path.join(work, "md", "new", n), "rb").read()
                 for n in sorted(os.listdir(os.path.join(work, "md", "new")))]
        return open(os.path.join(work, "box"), "rb").read(), files
    finally:
        shutil.rmtree(work)


def chat_mbox():
    """A mailbox that holds other mail before the report is saved to it."""
    m = EmailMessage()
    m["From"] = "ally@nebrix.example"
    m["Subject"] = "Re: our border"
    m.set_content("From the border we see their fleets.\n")
    return python_boxes([m.as_bytes()])[0]


def without_end(report):
    return report[:-1] if report.endswith(END) else report


def with_end(report):
    return report if report.endswith(END) else report + END


def as_left(plain, data):
    """The report as the saved file holds it, and whether the program
    changed it: mutt's decode-save shows a body in its own character set,
    and a body labelled UTF-8 that is none (mutt and bsd-mailx label a
    report in Latin-1 so) comes out with a '?' for every byte past ASCII."""
    wide = [l.rstrip(b"\r") for l in plain.split(b"\n") if any(b >= 128 for b in l)]
    if not wide or wide[0] in data:
        return plain, False
    lossy = bytes(b if b < 128 else ord("?") for b in plain)
    if bytes(b if b < 128 else ord("?") for b in wide[0]) in data:
        return lossy, True
    return plain, False


class Results:
    def __init__(self):
        # (program, form) -> [runs, same, refused, false planets, changed, wrong]
        self.rows = {}
        self.notes = []

    def add(self, program, form, what, outcome, changed=False, data=None, plain=None):
        status, console, same, false = outcome
        row = self.rows.setdefault((program, form), [0, 0, 0, 0, 0, 0])
        row[0] += 1
        row[1] += same
        refused = status != 0
        row[2] += refused
        row[3] += false
        row[4] += changed
        wrong = (status == 0 and not same) or false > 0
        row[5] += wrong
        if changed:
            self.notes.append("%s, %s, %s: the program changed the report (its Latin-1 letters "
                              "are '?'), held against the report so changed" % (program, form, what))
        if not same:
            # The last line says what the file is; the first may be the
            # search for the header line.
            last = console.strip().splitlines()[-1] if console.strip() else "(no output)"
            if data is not None and len(data) < len(plain) // 2:
                last += " (the program left the report out: the file has %d bytes)" % len(data)
            self.notes.append("%s, %s, %s: %s%s" % (program, form, what,
                                                     "WRONG " if wrong else "refused: ", last))

    def print(self):
        order = ["mutt", "mpack", "s-nail", "bsd-mailx", "procmail", "formail", "Python mailbox"]
        self.rows = dict(sorted(self.rows.items(), key=lambda r: order.index(r[0][0])))
        header = ("program", "form", "runs", "converted to the intact bytes", "refused",
                  "false planets", "report changed by the program")
        lines = [header] + [k + tuple(v[:5]) for k, v in self.rows.items()]
        widths = [max(len(str(l[i])) for l in lines) for i in range(len(header))]
        for l in lines:
            print("  " + "  ".join(str(c).ljust(w) for c, w in zip(l, widths)))
        for n in self.notes:
            print("  " + n)

    def failed(self):
        return [" ".join(k) for k, v in self.rows.items() if v[5]]


class Game:
    """A report and the folder that converted the turn before it."""

    def __init__(self, binary, name, before, galaxy):
        self.name = name
        self.galaxy = galaxy
        self.folder = Folder(binary, before, galaxy)
        self.before = map_records(snapshot(self.folder.dir))
        self.intact = {}

    def reference(self, plain):
        """The folder's files after the plain report converted."""
        if plain not in self.intact:
            status, console, files = self.folder.convert("turn.rep", plain, stdin=self.galaxy)
            if status != 0:
                raise SystemExit("the plain report of %s did not convert: %s" % (self.name, console))
            self.intact[plain] = files
        return self.intact[plain]

    def outcome(self, plain, data):
        """(status, console, same as the plain report, false planets)."""
        intact = self.reference(plain)
        status, console, files = self.folder.convert("turn.eml", data, stdin=self.galaxy)
        # A false planet: a record in neither the map before nor the map
        # the plain report gives.
        return (status, console, status == 0 and files == intact,
                len(map_records(files) - map_records(intact) - self.before))


def snail(lab, report):
    """s-nail sending as the player would. In a UTF-8 locale it will not
    send a body that is no UTF-8 ("Cannot find a usable character set"):
    a report in Latin-1 is sent with its character set named."""
    argv = ["s-nail", "-:/", "-S", "mta=" + lab.sendmail, "-S", "from=" + ADDRESS,
            "-S", "DEAD=" + lab.path("dead.letter")]
    if any(b >= 128 for b in report):
        argv += ["-S", "ttycharset=iso-8859-1"]
    return argv + ["-s", "Nebrix turn report", ADDRESS]


def check_game(lab, game, report, results):
    sends = []  # (program, kind, plain report, messages sent)
    subject = ["-s", "Nebrix turn report"]
    for plain, kind in ((without_end(report), "body"), (with_end(report), "body with byte 26")):
        sends.append(("mutt", kind, plain,
                      lab.sent(["mutt", "-F", lab.path("muttrc")] + subject + [ADDRESS], plain)))
        sends.append(("mutt", "flowed " + kind, plain,
                      lab.sent(["mutt", "-F", lab.path("muttrc"), "-e", "set text_flowed=yes"]
                               + subject + [ADDRESS], plain)))
        sends.append(("s-nail", kind, plain,
                      lab.sent(snail(lab, plain), plain)))
        sends.append(("bsd-mailx", kind, plain,
                      lab.sent(["bsd-mailx", "-n"] + subject + [ADDRESS], plain)))
    name = lab.write("turn.rep", report)
    sends.append(("mutt", "attachment", report,
                  lab.sent(["mutt", "-F", lab.path("muttrc")] + subject + ["-a", name, "--", ADDRESS],
                           b"Here is my turn.\n")))
    mpacked = lab.fresh("mpack")
    lab.call(["mpack", "-s", "Nebrix turn report", "-o", mpacked, name])
    results.add("mpack", "-o file", game.name, game.outcome(report, open(mpacked, "rb").read()))

    chat = chat_mbox()
    for plain in {plain for _, _, plain, _ in sends}:
        game.reference(plain)

    def follow(send):
        """Everything one sent message goes through, as Results.add's
        arguments."""
        program, kind, plain, messages = send
        what = "%s (%s %s)" % (game.name, program, kind)
        rows = [(program, kind + ", as sent", game.name, game.outcome(plain, messages[0]))]
        box, maildir = lab.deliver(messages)
        rows.append(("procmail", "mbox delivered", what, game.outcome(plain, box)))
        rows.append(("procmail", "Maildir file", what, game.outcome(plain, maildir[0])))
        for piece in lab.formail_split(box):
            rows.append(("formail", "-b -s split", what, game.outcome(plain, piece)))
        pybox, pymaildir = python_boxes(messages)
        rows.append(("Python mailbox", "mbox", what, game.outcome(plain, pybox)))
        rows.append(("Python mailbox", "Maildir file", what, game.outcome(plain, pymaildir[0])))
        # Whichever program sent it, the player saves it with their own.
        for saver, how in (("mutt", "save-message"), ("mutt", "decode-save"),
                           ("s-nail", "save"), ("bsd-mailx", "save")):
            for where, into in (("to a new file", None), ("into a mailbox", chat)):
                data = lab.saved_by(saver, box, into, how)
                left, changed = as_left(plain, data)
                rows.append((saver, "%s %s" % (how, where), what, game.outcome(left, data),
                             changed, data, plain))
        return rows

    # Side by side: procmail waits a second over every new mbox.
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        for rows in pool.map(follow, sends):
            for row in rows:
                results.add(*row)
    return sends


def check_partial(lab, game, report, results):
    """mpack's split into message/partial pieces: each piece alone, and
    the pieces joined as the receiving end joins them (the first piece's
    enclosed message, the others' bodies after it, in their order)."""
    name = lab.write("turn.rep", report)
    base = lab.fresh("part")
    lab.call(["mpack", "-s", "Nebrix turn report", "-m", "4000", "-o", base, name])
    pieces = sorted(p for p in os.listdir(lab.dir) if p.startswith(os.path.basename(base) + "."))
    joined = b""
    for p in pieces:
        data = open(os.path.join(lab.dir, p), "rb").read()
        results.add("mpack", "message/partial piece", game.name, game.outcome(report, data))
        joined += data.split(b"\n\n", 1)[1]
    results.add("mpack", "message/partial pieces joined", game.name,
                game.outcome(report, joined))
    return len(pieces)


def check_two_turns(lab, binary, turn1, turn2, galaxy, results):
    """Turns 1 and 2 in one mailbox, converted with --all in an empty
    folder: as --all over the plain reports."""
    work = tempfile.mkdtemp(prefix="mail-plain-")
    try:
        names = ["t1.rep", "t2.rep"]
        for n, r in zip(names, (turn1, turn2)):
            open(os.path.join(work, n), "wb").write(r)
        status, console = run(binary, work, ["--all"] + names, galaxy)
        if status != 0:
            raise SystemExit("--all over the plain turns failed: " + console)
        for n in names:
            os.remove(os.path.join(work, n))
        intact = snapshot(work)
    finally:
        shutil.rmtree(work)
    folder = Folder(binary, None, b"")

    def outcome(data):
        status, console, files = folder.convert("turns.mbox", data, ["--all", "turns.mbox"], galaxy)
        return status, console, status == 0 and files == intact, \
            len(map_records(files) - map_records(intact))

    subject = ["-s", "Nebrix turn report"]
    senders = {
        "mutt": ["mutt", "-F", lab.path("muttrc")] + subject + [ADDRESS],
        "s-nail": snail(lab, turn1 + turn2),
        "bsd-mailx": ["bsd-mailx", "-n"] + subject + [ADDRESS],
    }
    try:
        sent = {program: lab.sent(argv, turn1) + lab.sent(argv, turn2)
                for program, argv in senders.items()}
        boxes = dict(zip(sent, lab.deliver_all(list(sent.values()))))
        for program, messages in sent.items():
            box, _ = boxes[program]
            results.add("procmail", "mbox with turns 1 and 2, --all", program, outcome(box))
            results.add(program, "mbox with turns 1 and 2 saved, --all", program,
                        outcome(lab.saved_by(program, box)))
            if program == "mutt":
                results.add("Python mailbox", "mbox with turns 1 and 2, --all", program,
                            outcome(python_boxes(messages)[0]))
    finally:
        folder.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(HERE, "build", "release", "turnconv"))
    parser.add_argument("--keep", help="leave the programs' files in this folder")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    for tool in ("mutt", "mpack", "s-nail", "bsd-mailx", "procmail", "formail",
                 "script"):
        if not shutil.which(tool):
            raise SystemExit("%s is missing" % tool)
    started = time.time()
    ex = lambda n: open(os.path.join(HERE, "examples", n), "rb").read()
    turn1, turn2 = ex("turn1.rep"), ex("turn2.rep")
    # Turn 1 with a line that mbox writers quote, and with a broadcast in
    # Latin-1 besides.
    quoted = b"From the border we see their fleets.\r\n"
    from_line = turn1.replace(b"GLOBAL Messages\r\n\r\n", b"GLOBAL Messages\r\n\r\n" + quoted, 1)
    marked = turn1.replace(b"GLOBAL Messages\r\n\r\n",
                           b"GLOBAL Messages\r\n\r\nVelthari: Gr\xfc\xdfe, Z\xe9ro.\r\n" + quoted, 1)
    assert from_line != turn1 and marked != turn1
    small, large = generate(40, 3, 60, 5), generate(125, 8, 2500, 1)
    lab = Lab(args.keep)
    results = Results()
    games = []
    try:
        for name, before, report, galaxy in (
                ("example turn 2", turn1, turn2, b"160\n"),
                ("example turn 1, a From line", None, from_line, b"160\n"),
                ("example turn 1, Latin-1, a From line", None, marked, b"160\n"),
                ("generated 40 planets", small, small, b"400\n"),
                ("generated 125 planets", large, large, b"400\n")):
            game = Game(binary, name, before, galaxy)
            games.append(game)
            check_game(lab, game, report, results)
        pieces = check_partial(lab, games[0], turn2, results)
        check_two_turns(lab, binary, turn1, turn2, b"160\n", results)
    finally:
        for g in games:
            g.folder.close()
        lab.close(args.keep)
    results.print()
    print("mpack split the example turn 2 into %d message/partial pieces" % pieces)
    print("mail programs check: %.1f s" % (time.time() - started))
    bad = results.failed()
    if bad:
        print("FAILED: " + ", ".join(bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
