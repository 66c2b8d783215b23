#!/usr/bin/python3
"""Fails when a header of ours pulls in a costly third-party or standard header.

asio, the Lua and tolua++ headers, the GL and EGL headers and <regex> each add tens of
thousands of lines to every file that includes them, directly or through one of our
headers. They belong in .cpp files; a header may include one only where listed below with
the reason. Usage: heavy_headers.py [repository root]
"""

import os
import re
import sys

COSTLY = re.compile(r'#\s*include\s*<(asio\.hpp|asio/[^>]+|lua\.hpp|lua\.h|lauxlib\.h|lualib\.h|luajit\.h|'
                    r'tolua\+\+\.h|GLES2/[^>]+|GLES3/[^>]+|EGL/[^>]+|regex)>')

# Headers searched: every library whose headers others include.
ROOTS = ["engine", "game", "host", "sdk", "app", "rmi/nxf", "rmi/nxe"]

# (header, included, reason)
ALLOWED = [
    ("engine/scripting/ScriptObjectConversions.h", "lua.hpp",
     "its templates push and read engine objects of any class on the script stack"),
    ("engine/scripting/ScriptObjectConversions.h", "tolua++.h",
     "its templates check script objects against the class tables"),
]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    allowed = {(h, inc) for h, inc, _ in ALLOWED}
    failures = []
    for top in ROOTS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(".h"):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = COSTLY.match(line.strip())
                        if m and (rel, m.group(1)) not in allowed:
                            failures.append("%s:%d includes <%s>" % (rel, number, m.group(1)))
    for failure in failures:
        print(failure)
    if failures:
        print("move the include into the .cpp file, or list the header in %s with the reason" %
              os.path.relpath(__file__, root))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
