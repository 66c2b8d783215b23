#!/usr/bin/python3
"""Fails for an object parameter of a bound function with no decision on nil, naming each.

Every object parameter is either refused as nil (GX_NOT_NULL in its header, or "not null" in
its module's tools/bindings/<module>.nil) or marked as doing something useful with nil
(GX_NIL_OK("why"), or "nil ok: why" there), so that no call takes nil in silence by oversight.
The bindings generator writes every object parameter with its decision into
<module>.objectargs beside the module's catalog of bound functions.

Usage: nil_arguments.py BUILD_DIR   (reads every generated/*.objectargs under it)
"""

import os
import sys


def lists(build_dir):
    for folder, dirs, files in os.walk(build_dir):
        dirs.sort()
        if os.path.basename(folder) == "generated":
            for name in sorted(files):
                if name.endswith(".objectargs"):
                    yield os.path.join(folder, name)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = list(lists(sys.argv[1]))
    if not found:
        sys.exit("nil_arguments: no <module>.objectargs under %s; build the bindings first" % sys.argv[1])
    undecided = []
    for path in found:
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) >= 5 and fields[3] == "undecided":
                    undecided.append("%s: %s parameter '%s' (%s, %s)" % (os.path.basename(path), fields[0], fields[1],
                                                                          fields[2], fields[4]))
    for entry in undecided:
        print(entry)
    if undecided:
        print("%d object parameters have no decision on nil: mark each GX_NOT_NULL or GX_NIL_OK(\"why\") in its "
              "header, or add a line to tools/bindings/<module>.nil" % len(undecided))
        return 1
    print("every object parameter of %d modules has a decision on nil" % len(found))
    return 0


if __name__ == "__main__":
    sys.exit(main())
