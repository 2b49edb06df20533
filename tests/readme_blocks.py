#!/usr/bin/env python3
"""Runs every example block of the README as a player would paste it.

A block fenced as ```sh is an example: it is run alone by bash, with the
errors of any command ending it, in a fresh folder that holds the example
reports and nothing else, with `turnconv` the built program and nothing to
read on its standard input (a block that waits for a reply fails). It must
end with status 0. A ```text block right after it is what it prints: its
lines, compared with the console's (line ends as the console has them
taken away), where a line "..." stands for any number of lines.

Blocks fenced otherwise (the build commands of the clone, usage lines) are
not run.

  readme_blocks.py --binary build/release/turnconv --readme README.md --examples examples
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile


def blocks(readme):
    """(info string, first line number, text) of every fenced block."""
    found = []
    lines = readme.split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^```(\S*)\s*$", lines[i])
        if not m:
            i += 1
            continue
        start = i
        i += 1
        body = []
        while i < len(lines) and lines[i].rstrip() != "```":
            body.append(lines[i])
            i += 1
        found.append((m.group(1), start + 1, "\n".join(body) + "\n", start, i))
        i += 1
    return found


def examples_with_output(readme):
    """(line, commands, expected output or None) of every sh block."""
    all_blocks = blocks(readme)
    lines = readme.split("\n")
    out = []
    for n, (info, line, text, _, end) in enumerate(all_blocks):
        if info != "sh":
            continue
        expected = None
        if n + 1 < len(all_blocks) and all_blocks[n + 1][0] == "text":
            between = lines[end + 1:all_blocks[n + 1][3]]
            if all(not l.strip() for l in between):
                expected = all_blocks[n + 1][2]
        out.append((line, text, expected))
    return out


def matches(expected, actual):
    """True when the lines of `actual` are those of `expected`, "..."
    standing for any number of lines."""
    want = expected.rstrip("\n").split("\n")
    got = actual.rstrip("\n").split("\n") if actual else []

    memo = {}

    def match(i, j):
        if (i, j) in memo:
            return memo[(i, j)]
        if i == len(want):
            result = j == len(got)
        elif want[i] == "...":
            result = any(match(i + 1, k) for k in range(j, len(got) + 1))
        else:
            result = j < len(got) and got[j] == want[i] and match(i + 1, j + 1)
        memo[(i, j)] = result
        return result

    return match(0, 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--examples", required=True)
    args = parser.parse_args()

    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    program_dir = tempfile.mkdtemp(prefix="turnconv-readme-bin-")
    # The program under the name the README gives it.
    os.symlink(os.path.abspath(args.binary), os.path.join(program_dir, "turnconv"))
    env = dict(os.environ, PATH=program_dir + os.pathsep + os.environ.get("PATH", ""))
    failures = 0
    examples = examples_with_output(readme)
    try:
        for line, commands, expected in examples:
            folder = tempfile.mkdtemp(prefix="turnconv-readme-")
            try:
                for name in ("turn1.rep", "turn2.rep"):
                    shutil.copy(os.path.join(args.examples, name), folder)
                run = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", commands],
                                     cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     timeout=60)
                console = run.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
                problem = None
                if run.returncode != 0:
                    problem = "ends with status %d" % run.returncode
                elif expected is not None and not matches(expected, console):
                    problem = "prints otherwise than the README shows:\n" + expected
                if problem:
                    failures += 1
                    print("README line %d: the block\n%s%s\nIt printed:\n%s" %
                          (line, commands, problem, console))
            finally:
                shutil.rmtree(folder, ignore_errors=True)
    finally:
        shutil.rmtree(program_dir, ignore_errors=True)
    if not examples:
        print("the README has no example block")
        return 1
    print("%d README blocks run, %d failed" % (len(examples), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
