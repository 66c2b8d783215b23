#!/usr/bin/env python3
"""Checks our property-list reader and writer against Python's plistlib.

plistlib writes XML and binary fixtures; the tool (PropertyListTool.cc) must read the
same values from them, and plistlib must read back exactly what our XML writer wrote.
Usage: PropertyListAgreement.py <path of host_plist_tool>
"""
import datetime
import json
import math
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
REFERENCE = datetime.datetime(2001, 1, 1)
failures = []


def samples():
    deep = "bottom"
    for i in range(60):
        deep = [deep] if i % 2 else {"level%d" % i: deep}
    shared = {"shared": "the same dict twice"}
    everything = {
        "strings": ["", "plain", "   ", " padded ", "tab\there", "line\nbreak", "cr\rand\r\nlf",
                    "&<>\"'", "]]>", "中文 текст", "emoji \U0001F600 outside the BMP", "x" * 300],
        "integers": [0, 1, -1, 127, 255, 256, 65535, 65536, 2**31 - 1, -2**31, 2**32, 2**63 - 1,
                     -2**63, 2**63, 2**64 - 1],
        "reals": [0.0, -0.0, 0.1, 3.14159, -2.5, 1e300, 5e-324, 1e-7, 123456789.125,
                  float("inf"), float("-inf"), float("nan")],
        "booleans": [True, False],
        "data": [b"", b"\x00", b"\x00\xff", b"abc", bytes(range(256))],
        "dates": [datetime.datetime(2001, 1, 1), datetime.datetime(1970, 1, 1),
                  datetime.datetime(1900, 6, 15, 12, 30, 45), datetime.datetime(2024, 2, 29, 23, 59, 59),
                  datetime.datetime(1, 1, 1), datetime.datetime(9999, 12, 31, 23, 59, 59)],
        "empty": {"array": [], "dict": {}},
        "nested": deep,
        "twice": [shared, shared],
        "keys": {"": 1, " ": 2, "ключ": 3, "a&b<c>": 4},
    }
    # Over 255 objects and 64 KiB of data: wider references and offsets in binary lists.
    big = {"numbers": list(range(1000)), "blob": bytes(i % 251 for i in range(70000)),
           "names": ["name%d" % i for i in range(300)]}
    uids = {"root": plistlib.UID(1), "refs": [plistlib.UID(0), plistlib.UID(255), plistlib.UID(70000)]}
    return {"everything": everything, "big": big, "array_root": [1, "two", 3.0, [True]],
            "string_root": "just text", "empty_dict": {}, "uids": uids}


def canonical(value):
    """The tool's tagged JSON form of a plistlib value."""
    if isinstance(value, bool):
        return ["bool", value]
    if isinstance(value, int):
        return ["int", str(value)]
    if isinstance(value, float):
        return ["real", repr(value)]
    if isinstance(value, str):
        return ["str", value]
    if isinstance(value, bytes):
        return ["data", value.hex()]
    if isinstance(value, plistlib.UID):
        return ["uid", str(value.data)]
    if isinstance(value, datetime.datetime):
        return ["date", repr((value - REFERENCE).total_seconds())]
    if isinstance(value, list):
        return ["array", [canonical(v) for v in value]]
    if isinstance(value, dict):
        return ["dict", [[k, canonical(value[k])] for k in sorted(value)]]
    raise TypeError(type(value))


def same(a, b):
    """Deep equality of tagged values; numbers by value, NaN equal to NaN, -0.0 apart from 0.0.
    A UID equals the one-entry "CF$UID" dictionary that is its XML form."""
    for x, y in ((a, b), (b, a)):
        if x[0] == "uid" and y[0] == "dict":
            return y[1] == [["CF$UID", ["int", x[1]]]]
    if a[0] != b[0] and {a[0], b[0]} != {"real", "float32"}:
        return False
    if a[0] in ("real", "float32", "date"):
        x, y = float(a[1]), float(b[1])
        if math.isnan(x) or math.isnan(y):
            return math.isnan(x) and math.isnan(y)
        return x == y and math.copysign(1, x) == math.copysign(1, y)
    if a[0] == "array":
        return len(a[1]) == len(b[1]) and all(same(x, y) for x, y in zip(a[1], b[1]))
    if a[0] == "dict":
        return len(a[1]) == len(b[1]) and all(
            ka == kb and same(va, vb) for (ka, va), (kb, vb) in zip(a[1], b[1]))
    return a == b


def run(*args):
    """One tool run over a batch; returns its JSON result lines."""
    result = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=120)
    if result.returncode != 0 or "Sanitizer" in result.stderr or "runtime error" in result.stderr:
        print(result.stderr)
        raise SystemExit("tool run %s failed with %d" % (args[0], result.returncode))
    return [json.loads(line) for line in result.stdout.splitlines()]


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def main():
    work = tempfile.mkdtemp(prefix="plist-agreement-")
    fixtures = {}  # path -> what plistlib reads from it (None: plistlib refuses it)
    for name, value in samples().items():
        # UIDs have no XML form in plistlib: the keyed-archive references go binary only.
        formats = ((plistlib.FMT_BINARY, "bin"),) if name == "uids" else (
            (plistlib.FMT_XML, "xml"), (plistlib.FMT_BINARY, "bin"))
        for fmt, suffix in formats:
            data = plistlib.dumps(value, fmt=fmt)
            whole = os.path.join(work, "%s.%s.plist" % (name, suffix))
            # Cut copies as well: plistlib refuses them, and so must we, without a crash.
            cuts = sorted({1, 8, len(data) // 3, len(data) // 2, len(data) - 33, len(data) - 1})
            for path, part in [(whole, data)] + [(whole + ".cut%d" % c, data[:c]) for c in cuts if 0 < c < len(data)]:
                with open(path, "wb") as f:
                    f.write(part)
                try:
                    fixtures[path] = canonical(plistlib.loads(part))
                except Exception:
                    fixtures[path] = None

    paths = list(fixtures)
    for path, line in zip(paths, run("dump", *paths)):
        expected = fixtures[path]
        if expected is None:
            check(not line["ok"] and line["error"], "%s: plistlib refuses it, the tool did not" % path)
        else:
            check(line["ok"], "%s: the tool cannot read it: %s" % (path, line.get("error")))
            check(not line["ok"] or same(line["value"], expected), "%s: the tool reads another value" % path)

    readable = [p for p in paths if fixtures[p] is not None]
    pairs = []
    for path in readable:
        pairs += [path, path + ".ours"]
    for path, line in zip(readable, run("convert", *pairs)):
        check(line["ok"], "%s: the tool cannot write it: %s" % (path, line.get("error")))
        if line["ok"]:
            with open(path + ".ours", "rb") as f:
                check(same(canonical(plistlib.load(f)), fixtures[path]),
                      "%s: plistlib reads another value from our XML" % path)
    check(not [f for f in os.listdir(work) if f.startswith(".")], "a temporary file was left behind")

    if failures:
        print("%d failure(s); files kept in %s" % (len(failures), work))
        return 1
    shutil.rmtree(work)
    print("property lists agree with plistlib (%d files read, %d written)" % (len(paths), len(readable)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
