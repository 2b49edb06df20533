#!/usr/bin/env python3
"""Puts the ZIP library into the page, its file checked against the hash
recorded when it was taken from the npm registry, with its licence; then
fills the page's Content-Security-Policy with the hashes of its inline
script and style: nothing runs or styles the page but what it was built with,
and nothing is fetched from anywhere."""
import base64
import hashlib
import html
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# fflate 0.8.2 from the npm registry (tarball integrity sha512-cPJU47OaAoCb
# g0pBvzsgpTPhmhqI5eJjh/JIu8tPj5q+T7iLvW/JAYUqmE7KOB4R1ZyEhzBaIQpQpardBF5z8A==):
# its umd/index.js and LICENSE, unchanged. docs/page.md says how to check them.
LIBRARY = ("fflate/fflate-0.8.2.umd.js",
           "c3b34f2e9f5e74d4d7d64e01cac7a0c01954c6c406414d42185c7b53d6875ddf")
LICENCE = ("fflate/LICENSE", "805f6cb28bb8b6d3a0badd83c93bccd9671fa01a3b4b92b7042b0743325ac243")


def checked(entry):
    path, want = entry
    with open(os.path.join(HERE, path), "rb") as f:
        data = f.read()
    if hashlib.sha256(data).hexdigest() != want:
        sys.exit("seal_page: %s is not the file recorded (sha256 %s)" % (path, want))
    return data.decode("utf-8")


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main(source, target):
    with open(source, encoding="utf-8") as f:
        page = f.read()
    library = checked(LIBRARY)
    if "</script" in library.lower() or "@FFLATE@" not in page:
        sys.exit("seal_page: the ZIP library cannot be put into the page")
    page = page.replace("@FFLATE@", library, 1)
    page = page.replace("@FFLATE_LICENSE@", html.escape(checked(LICENCE).strip()), 1)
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
