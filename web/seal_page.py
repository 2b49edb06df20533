#!/usr/bin/env python3
"""Fills the page's Content-Security-Policy with the hashes of its inline
script and style: nothing runs or styles the page but what it was built with,
and nothing is fetched from anywhere."""
import base64
import hashlib
import re
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main(source, target):
    with open(source, encoding="utf-8") as f:
        page = f.read()
    scripts = re.findall(r"<script>(.*?)</script>", page, re.S)
    styles = re.findall(r"<style>(.*?)</style>", page, re.S)
    if not scripts or not styles or "@CSP@" not in page:
        sys.exit("seal_page: the page lacks its script, its style or the policy's place")
    policy = "; ".join([
        "default-src 'none'",
        # The embedded WebAssembly is compiled from the script's own bytes.
        "script-src " + " ".join(map(digest, scripts)) + " 'wasm-unsafe-eval'",
        "style-src " + " ".join(map(digest, styles)),
        "img-src 'none'",
        "connect-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ])
    page = page.replace("@CSP@", policy, 1)
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
