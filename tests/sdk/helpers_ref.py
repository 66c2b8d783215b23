#!/usr/bin/env python3
"""Reference answers for the SDK's text helpers, from Python's re and codecs.

Reads {"patterns": {name: [pattern, ...]}, "cases": [text, ...], "escape": [text, ...]}
as JSON on standard input; writes {"matches": {name: [bool per case]}, "escaped": [...]}.
A text matches a name when it fully matches one of its patterns (e-mail lower-cased).
"""

import json
import re
import sys


def escaped(text):
    keep = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._")
    return "".join(chr(b) if b in keep else "%%%02X" % b for b in text.encode("gb18030"))


def main():
    order = json.load(sys.stdin)
    matches = {}
    for name, patterns in order["patterns"].items():
        compiled = [re.compile(p) for p in patterns]
        row = []
        for text in order["cases"]:
            subject = text.lower() if name == "email" else text
            row.append(any(p.fullmatch(subject) for p in compiled))
        matches[name] = row
    json.dump({"matches": matches, "escaped": [escaped(t) for t in order["escape"]]}, sys.stdout)


if __name__ == "__main__":
    main()
