#!/usr/bin/env python3
"""Saves reports as mail programs do and checks that the built turnconv
converts each saved form to what the plain report gives.

Every message is written with Python's email package (its decoded bodies
are the reference: each one is checked to hold the report before it is
used), every mailbox with its mailbox module, format=flowed by the rules
of RFC 3676. Each form is converted in a copy of a folder that converted
the turn before, and must give the map of the plain report's run byte for
byte and its target report with the random numbers of groups in space
masked. Forms that hold several reports must be refused by a single run
with nothing written, and give with --all what --all gives for the plain
reports.

    tools/mail_check.py [--binary build/release/turnconv] [--full]
"""

import argparse
import base64
import email
import mailbox
import os
import quopri
import re
import shutil
import subprocess
import sys
import tempfile
from email import policy
from email.message import EmailMessage

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUICK_SIZES = [(40, 3, 60, 5), (125, 8, 2500, 1)]
FULL_SIZES = QUICK_SIZES + [(250, 15, 5000, 2), (1000, 60, 20000, 3)]


def generate(planets, races, groups, seed):
    return subprocess.run(
        [sys.executable, os.path.join(HERE, "bench", "make_report.py"), "--planets", str(planets),
         "--races", str(races), "--groups", str(groups), "--seed", str(seed)],
        check=True, stdout=subprocess.PIPE).stdout


def masked(data):
    return b"\n".join(re.sub(rb"#[0-9]+", b"#N", l) if re.search(rb"In_Space\r?$", l) else l
                      for l in data.split(b"\n"))


def snapshot(directory):
    files = {}
    for n in sorted(os.listdir(directory)):
        data = open(os.path.join(directory, n), "rb").read()
        files[n] = masked(data) if n.endswith(".rep") else data
    return files


def run(binary, directory, args, stdin):
    p = subprocess.run([binary, "-q", *args], cwd=directory, input=stdin,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.returncode, p.stdout.decode("latin-1")


def normal(report):
    """The report as a conversion reads it: LF line ends, nothing after
    the end-of-report character."""
    return report.split(b"\x1a")[0].replace(b"\r\n", b"\n")


def text_of(report):
    return report.decode("latin-1")


# The forms a single report is saved in: (name, file name, bytes).
def message(report, cte, charset="iso-8859-1", linesep="\r\n"):
    m = EmailMessage(policy=policy.default.clone(linesep=linesep))
    m["From"] = "server@nebrix.example"
    m["Subject"] = "Nebrix turn report"
    m.set_content(text_of(report), charset=charset, cte=cte)
    return m.as_bytes()


def flowed(report, delete_space):
    """format=flowed as RFC 3676 writes it: lines space-stuffed, trailing
    blanks of fixed lines trimmed, lines past 72 broken softly."""
    out = []
    for line in text_of(normal(report)).split("\n"):
        line = line.rstrip(" ")
        pieces = []
        while len(line) > 72:
            cut = 72 if delete_space else line.rfind(" ", 1, 72) + 1
            if cut <= 0:
                break
            pieces.append(line[:cut] + (" " if delete_space else ""))
            line = line[cut:]
        pieces.append(line)
        for piece in pieces:
            if piece.startswith((" ", ">", "From ")):
                piece = " " + piece
            out.append(piece)
    params = "format=flowed" + ("; delsp=yes" if delete_space else "")
    head = ("From: server@nebrix.example\nSubject: turn\nMIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=iso-8859-1; %s\nContent-Transfer-Encoding: 8bit\n\n"
            % params)
    return (head + "\n".join(out)).encode("latin-1")


def with_attachment(report, cte=None, name="turn.rep"):
    m = EmailMessage()
    m["Subject"] = "the turn, attached"
    m.set_content("Here is your turn.\n")
    kwargs = {"cte": cte} if cte else {}
    m.add_attachment(report, maintype="application", subtype="vnd.businessobjects",
                     filename=name, **kwargs)
    return m.as_bytes()


def beside_html(report):
    m = EmailMessage()
    m["Subject"] = "turn"
    m.set_content(text_of(report), charset="iso-8859-1", cte="quoted-printable")
    m.add_alternative("<html><body><pre>report</pre></body></html>", subtype="html")
    return m.as_bytes()


def nested(report):
    inner = EmailMessage()
    inner.set_content(text_of(report), charset="iso-8859-1", cte="quoted-printable")
    inner.add_alternative("<p>report</p>", subtype="html")
    outer = EmailMessage()
    outer["Subject"] = "turn"
    outer.set_content("See the report below.\n")
    outer.add_attachment(inner)  # a multipart inside a multipart
    return outer.as_bytes()


def forwarded(report):
    inner = EmailMessage()
    inner["From"] = "server@nebrix.example"
    inner["Subject"] = "turn"
    inner.set_content(text_of(report), charset="iso-8859-1", cte="quoted-printable")
    outer = EmailMessage()
    outer["Subject"] = "Fwd: turn"
    outer.set_content("Forwarded, as you asked.\n")
    outer.add_attachment(inner, disposition="inline")
    return outer.as_bytes()


def single_forms(report):
    forms = [
        ("saved message, 8bit, CR LF", message(report, "8bit")),
        ("saved message, 8bit, LF", message(report, "8bit", linesep="\n")),
        ("saved message, quoted-printable, CR LF", message(report, "quoted-printable")),
        ("saved message, quoted-printable, LF",
         message(report, "quoted-printable", linesep="\n")),
        ("saved message, quoted-printable, utf-8", message(report, "quoted-printable", "utf-8")),
        ("saved message, 8bit, utf-8", message(report, "8bit", "utf-8")),
        ("saved message, base64", message(report, "base64")),
        ("format=flowed", flowed(report, False)),
        ("format=flowed, DelSp=yes", flowed(report, True)),
        ("attachment, base64", with_attachment(report)),
        ("attachment, quoted-printable with =0D=0A", with_attachment(report, "quoted-printable")),
        ("text beside HTML", beside_html(report)),
        ("nested multipart", nested(report)),
        ("forwarded message", forwarded(report)),
        ("bare quoted-printable", quopri.encodestring(report)),
        ("bare base64", base64.encodebytes(report)),
    ]
    if all(b < 128 for b in report):
        forms.append(("saved message, us-ascii, 7bit", message(report, "7bit", "us-ascii")))
    return forms


def python_holds(data, report):
    """True when Python's email package finds the report in one of the
    message's parts (the reference decoding), or the form is no message."""
    if not data.startswith((b"From:", b"Subject:", b"MIME", b"Content")):
        return True
    for part in email.message_from_bytes(data).walk():
        if part.is_multipart() or part.get_content_type() == "text/html":
            continue
        if part.get_content_type() == "message/rfc822":
            continue
        body = part.get_payload(decode=True) or b""
        if "format=flowed" in part.get("Content-Type", ""):
            return True  # Python does not undo it; the conversion is the check
        if part.get_content_charset() == "utf-8":
            body = body.decode("utf-8").encode("latin-1")
        if normal(body).rstrip(b"\n") == normal(report).rstrip(b"\n"):
            return True
    return False


def mbox_of(reports):
    work = tempfile.mkdtemp(prefix="mail-mbox-")
    try:
        path = os.path.join(work, "box")
        box = mailbox.mbox(path)
        for n, report in enumerate(reports):
            box.add(email.message_from_bytes(message(report, "quoted-printable", linesep="\n")))
            m = EmailMessage()
            m["Subject"] = "chat %d" % n
            m.set_content("From the border we see their fleets.\n")
            box.add(m)
        box.flush()
        box.close()
        return open(path, "rb").read()
    finally:
        shutil.rmtree(work)


def two_attachments(reports):
    m = EmailMessage()
    m["Subject"] = "two turns"
    m.set_content("Both turns attached.\n")
    for n, report in enumerate(reports):
        m.add_attachment(report, maintype="application", subtype="octet-stream",
                         filename="turn%d.rep" % n)
    return m.as_bytes()


class Folder:
    """A scratch folder that converted the turn before."""

    def __init__(self, binary, before, galaxy):
        self.binary = binary
        self.dir = tempfile.mkdtemp(prefix="mail-")
        if before is not None:
            open(os.path.join(self.dir, "before.rep"), "wb").write(before)
            status, console = run(binary, self.dir, ["before.rep"], galaxy)
            if status != 0:
                raise SystemExit("the turn before did not convert: " + console)
            os.remove(os.path.join(self.dir, "before.rep"))

    def convert(self, name, data, args=None, stdin=b""):
        """(status, console, files afterwards); the folder as it was again."""
        work = tempfile.mkdtemp(prefix="mail-run-")
        try:
            for n in os.listdir(self.dir):
                shutil.copy(os.path.join(self.dir, n), work)
            open(os.path.join(work, name), "wb").write(data)
            status, console = run(self.binary, work, args or [name], stdin)
            os.remove(os.path.join(work, name))
            return status, console, snapshot(work)
        finally:
            shutil.rmtree(work)

    def close(self):
        shutil.rmtree(self.dir)


def map_records(files):
    records = set()
    for name, data in files.items():
        if name.endswith(".map"):
            records |= {(name, data[i:i + 24]) for i in range(24, len(data) - 23, 24)}
    return records


def check_single(binary, game, before, report, galaxy, rows):
    folder = Folder(binary, before, galaxy)
    try:
        _, _, intact = folder.convert("turn.rep", report, stdin=galaxy)
        for form, data in single_forms(report):
            if not python_holds(data, report):
                raise SystemExit("Python's email package does not find the report in " + form)
            status, console, files = folder.convert("turn.eml", data, stdin=galaxy)
            same = status == 0 and files == intact
            refused = status != 0 and "Nothing was written" in console
            false = len(map_records(files) - map_records(intact))
            rows.append((form, game, same, refused, false, "" if same else console[:300]))
    finally:
        folder.close()


def check_last_line_end(binary, game, before, report, galaxy, rows):
    """A report that ends in a table row, saved without its last line end
    (as a copy into an editor saves it), converts as it does with it."""
    sys.path.insert(0, os.path.join(HERE, "tools"))
    from damage_check import table_row_spans
    end = table_row_spans(report)[-1][1]
    whole = report[:end] + b"\r\n"
    folder = Folder(binary, before, galaxy)
    try:
        _, _, intact = folder.convert("turn.rep", whole)
        status, console, files = folder.convert("turn.rep", report[:end], stdin=galaxy)
        same = status == 0 and files == intact
        rows.append(("complete last line without its line end", game, same,
                     status != 0 and "Nothing was written" in console,
                     len(map_records(files) - map_records(intact)), "" if same else console[:300]))
    finally:
        folder.close()


def check_several(binary, name, data, reports, stdin, rows, game):
    """A file of several reports: refused alone, split by --all."""
    folder = Folder(binary, None, b"")
    try:
        plain_names = ["r%d.rep" % n for n in range(len(reports))]
        work = tempfile.mkdtemp(prefix="mail-plain-")
        try:
            for n, report in zip(plain_names, reports):
                open(os.path.join(work, n), "wb").write(report)
            run(binary, work, ["--all"] + plain_names, stdin)
            for n in plain_names:
                os.remove(os.path.join(work, n))
            intact = snapshot(work)
        finally:
            shutil.rmtree(work)
        status, console, files = folder.convert(name, data, [name], stdin)
        refused = status == 1 and "reports:" in console and not files
        rows.append((name + ", a single run", game, False, refused, len(map_records(files)),
                     "" if refused else console[:300]))
        status, console, files = folder.convert(name, data, ["--all", name], stdin)
        same = status == 0 and files == intact
        rows.append((name + ", --all", game, same, False,
                     len(map_records(files) - map_records(intact)), "" if same else console[:300]))
    finally:
        folder.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(HERE, "build", "release", "turnconv"))
    parser.add_argument("--full", action="store_true", help="generated games of every size")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    ex = lambda n: open(os.path.join(HERE, "examples", n), "rb").read()
    turn1, turn2 = ex("turn1.rep"), ex("turn2.rep")
    # A broadcast line in Latin-1, for the character sets (turn 1 has the
    # messages; it is its game's first run).
    accented = turn1.replace(b"GLOBAL Messages\r\n\r\n",
                             b"GLOBAL Messages\r\n\r\nVelthari: Gr\xfc\xdfe, Z\xe9ro.\r\n", 1)
    assert accented != turn1
    rows = []
    check_single(binary, "example turn 2", turn1, turn2, b"160\n", rows)
    check_last_line_end(binary, "example turn 2", turn1, turn2, b"160\n", rows)
    check_single(binary, "example turn 1, Latin-1", None, accented, b"160\n", rows)
    generated = []
    for size in FULL_SIZES if args.full else QUICK_SIZES:
        report = generate(*size)
        generated.append(report)
        check_single(binary, "generated %d planets" % size[0], report, report, b"400\n", rows)
        check_last_line_end(binary, "generated %d planets" % size[0], report, report, b"400\n",
                            rows)
    other = generated[0]
    check_several(binary, "both.rep", turn1 + turn2, [turn1, turn2], b"160\n", rows, "example")
    check_several(binary, "two.eml", two_attachments([turn1, turn2]), [turn1, turn2], b"160\n",
                  rows, "example")
    check_several(binary, "turns.mbox", mbox_of([turn1, turn2]), [turn1, turn2], b"160\n", rows,
                  "example")
    check_several(binary, "games.mbox", mbox_of([turn1, other, turn2]), [turn1, other, turn2],
                  b"400\n160\n", rows, "example and generated")

    table = {}
    for form, game, same, refused, false, why in rows:
        r = table.setdefault(form, [0, 0, 0, 0])
        r[0] += 1
        r[1] += same
        r[2] += refused
        r[3] += false
        if why and not (refused and "single run" in form):
            print("%s, %s: %s" % (form, game, why.strip()))
    header = ("form", "runs", "converted to the intact bytes", "refused", "false planets")
    lines = [header] + [(k,) + tuple(v) for k, v in table.items()]
    widths = [max(len(str(l[i])) for l in lines) for i in range(len(header))]
    for l in lines:
        print("  " + "  ".join(str(c).ljust(w) for c, w in zip(l, widths)))
    bad = [k for k, (runs, same, refused, false) in table.items()
           if false or (runs != (refused if "single run" in k else same))]
    if bad:
        print("FAILED: " + ", ".join(bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
