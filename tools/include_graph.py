#!/usr/bin/env python3
"""The include graph of src/: how many #include lines each layer (folder)
has into each other one, printed as the block that docs/design.md shows.

The layers, lowest first, are base, text, catalogue, sections, driver; a
layer includes only itself and the layers below it.

    tools/include_graph.py            prints the block
    tools/include_graph.py --check    exits 1, naming each include that goes
                                      up a layer or names no layer, or when
                                      docs/design.md does not show the block
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYERS = ["base", "text", "catalogue", "sections", "driver"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
DOC = os.path.join(HERE, "docs", "design.md")
BEGIN = "<!-- include graph: tools/include_graph.py -->"


def includes():
    """(layer, included layer or None, file, line number, text) of every
    quoted include in src/."""
    src = os.path.join(HERE, "src")
    for layer in LAYERS:
        folder = os.path.join(src, layer)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cc")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    yield (layer, target if target in LAYERS else None,
                           os.path.relpath(path, HERE), number, m.group(1))


def graph_block():
    counts = {layer: {} for layer in LAYERS}
    for layer, target, *_ in includes():
        if target is not None and target != layer:
            counts[layer][target] = counts[layer].get(target, 0) + 1
    width = max(len(layer) for layer in LAYERS)
    lines = ["```"]
    for layer in reversed(LAYERS):
        below = [f"{t} {counts[layer][t]}" for t in reversed(LAYERS) if t in counts[layer]]
        lines.append(f"{layer:<{width}} -> " + (", ".join(below) if below else "(itself only)"))
    lines.append("```")
    return "\n".join(lines)


def doc_block():
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    at = text.find(BEGIN)
    if at < 0:
        return None
    start = text.find("```", at)
    end = text.find("```", start + 3)
    return text[start:end + 3] if start >= 0 and end >= 0 else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    block = graph_block()
    if not args.check:
        print(block)
        return 0
    failures = []
    for layer, target, path, number, name in includes():
        if target is None:
            failures.append(f"{path}:{number}: \"{name}\" names no layer of src/")
        elif LAYERS.index(target) > LAYERS.index(layer):
            failures.append(f"{path}:{number}: \"{name}\" goes up from {layer} to {target}")
    if doc_block() != block:
        failures.append(f"{os.path.relpath(DOC, HERE)} does not show the include graph; "
                        f"after '{BEGIN}' it should read:\n{block}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
