#!/usr/bin/python3
"""Fails when the program's sources use std::regex.

The standard library's matcher recurses once a character (a long name overflows the stack) and
backtracks without bound. Patterns go through gx::NamePattern (engine/base/NamePattern.h), which
matches in linear time where it can and bounds the rest in steps. Benchmarks and tests may use
std::regex, as a peer or a tool. Usage: no_std_regex.py [repository root]
"""

import os
import re
import sys

USE = re.compile(r'#\s*include\s*<regex>|\bstd::(w?regex|regex_\w+|[wc]?[sc]?match_results|sregex_\w+)\b')
ROOTS = ["engine", "game", "host", "sdk", "app", "rmi", "tools/gxpack.cpp"]


def sources(root, top):
    path = os.path.join(root, top)
    if os.path.isfile(path):
        yield path
        return
    for folder, _, files in os.walk(path):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    failures = []
    for top in ROOTS:
        for path in sources(root, top):
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if USE.search(line) and not line.lstrip().startswith("//"):
                        failures.append("%s:%d: %s" % (os.path.relpath(path, root), number, line.strip()))
    for failure in failures:
        print(failure)
    if failures:
        print("std::regex in the program: match through gx::NamePattern instead")
        return 1
    print("no std::regex in the program's sources")
    return 0


if __name__ == "__main__":
    sys.exit(main())
