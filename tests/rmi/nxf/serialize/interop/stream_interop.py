"""Round-trips random value sequences between stream_codec.py and the C++ stream.

Usage: stream_interop.py PATH_TO_StreamCodecTool [SEED]
Each record is encoded by both codecs (the packets must be byte-identical), the
C++ packet is decoded here and the Python packet by the C++ tool (the values must
agree with each other and with what was written), and cut packets must fail alike.
"""

import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stream_codec as codec  # noqa: E402

INT_LIMITS = {"byte": (0, 255), "short": (-2**15, 2**15 - 1), "int": (-2**31, 2**31 - 1),
              "long": (-2**63, 2**63 - 1)}


def random_text(rng, astral=True):
    pools = [(0x20, 0x7E), (0xA0, 0x7FF), (0x800, 0xD7FF), (0xE000, 0xFFFD)]
    if astral:
        pools.append((0x10000, 0x10FFFF))
    n = rng.choice([1, 2, 5, 20, 300])
    chars = []
    for _ in range(n):
        lo, hi = rng.choice(pools)
        chars.append(chr(rng.randint(lo, hi)))
    return "".join(chars).encode("utf-8")


EDGY_BYTES = [b"\xc3\xa9", b"\x61\xc3", b"\xe2\x82", b"\xf0\x9f\x98\x80", b"\xf0\x9f\x98", b"\xf4\x90\x80\x80",
              b"\xf0\x8f\xbf\xbf", b"\xed\xa0\x80", b"\xc0\xaf", b"\xc0\x80", b"\x80", b"\xff", b"\xf8\x88\x80\x80\x80",
              b"\xe0\x41\x41", b"\xc3\x41", b"\x00"]


def random_bytes(rng):
    parts = [rng.choice(EDGY_BYTES) if rng.random() < 0.5 else random_text(rng)[:3] for _ in range(rng.randint(1, 4))]
    return b"".join(parts)


def random_number(rng, kind):
    if kind in INT_LIMITS:
        lo, hi = INT_LIMITS[kind]
        small = rng.randint(-300, 300)
        if lo == 0:
            small %= hi + 1
        return rng.choice([0, 0, 1, lo, hi, rng.randint(lo, hi), small])
    width = 32 if kind == "float" else 64
    sign = 1 << (width - 1)
    exp_all = (0x7F800000 if width == 32 else 0x7FF0000000000000)
    plain = struct.unpack("<I", struct.pack("<f", 1.5))[0] if width == 32 else struct.unpack("<Q", struct.pack("<d", -2.25))[0]
    # +0.0, -0.0, infinity, two NaNs, random bits, a plain number
    return rng.choice([0, sign, exp_all, exp_all | 1, exp_all | sign | 12345, rng.getrandbits(width), plain])


def random_op(rng, bad_rate):
    # Bad text ends a record's reading, so it stays rare.
    if rng.random() < bad_rate:
        return ("strw" if rng.random() < 0.5 else "str", random_bytes(rng))
    kind = rng.choice(["byte", "bool", "short", "int", "long", "float", "double", "size", "str", "str", "wstr", "exc"])
    if kind in ("byte", "short", "int", "long", "float", "double"):
        return (kind, random_number(rng, kind))
    if kind == "bool":
        return (kind, rng.choice([0, 1]))
    if kind == "size":
        return (kind, rng.choice([0, 1, 254, 255, 256, 65535, 2**32 - 1, rng.randint(0, 2**32 - 1)]))
    if kind == "str":
        return (kind, rng.choice([b"", random_text(rng), random_text(rng)]))
    if kind == "wstr":
        return (kind, rng.choice([b"", random_text(rng)]))
    text = rng.choice([b"", random_text(rng, astral=False), b"ab\0cd"])
    return (kind, text, random_number(rng, "int"))


def random_record(rng, length, bad_rate=0.01, toggle_rate=0.03):
    ops = [("mark", 0)] + [random_op(rng, bad_rate) for _ in range(rng.randint(0, 3))]
    ops.append(("mark", rng.choice([0, 1, 1]) if toggle_rate else 1))
    for _ in range(length):
        if rng.random() < toggle_rate:
            ops.append(("mark", rng.choice([0, 1])))
        ops.append(random_op(rng, bad_rate))
    return ops


def line_of(op):
    kind = op[0]
    if kind in ("float", "double"):
        return "%s %0*x" % (kind, 8 if kind == "float" else 16, op[1])
    if kind in ("str", "wstr", "strw"):
        return "%s %s" % (kind, op[1].hex())
    if kind == "exc":
        return "exc %s %d" % (op[1].hex(), op[2])
    return "%s %d" % (kind, op[1])


def py_encode(ops):
    w = codec.Writer()
    for op in ops:
        kind = op[0]
        if kind == "mark":
            w.bit_mark = bool(op[1])
        elif kind == "bool":
            w.number("byte", op[1])
        elif kind == "size":
            w.size(op[1])
        elif kind in ("str", "wstr", "strw"):
            w.string(op[1])
        elif kind == "exc":
            w.exception(op[1], op[2])
        else:
            w.number(kind, op[1])
    return w.packet()


def units_to_utf8(points):
    return "".join(chr(p) for p in points).encode("utf-8")


def py_decode(packet, ops):
    out = []
    try:
        r = codec.Reader(packet)
        for op in ops:
            kind = op[0]
            if kind == "mark":
                r.bit_mark = bool(op[1])
                out.append("mark %d" % op[1])
            elif kind == "bool":
                out.append("bool %d" % (1 if r.number("byte") else 0))
            elif kind == "size":
                out.append("size %d" % r.size())
            elif kind == "str":
                out.append("str " + r.string().hex())
            elif kind in ("wstr", "strw"):
                out.append(kind + " " + units_to_utf8(codec.utf8_to_units(r.string())).hex())
            elif kind == "exc":
                text, code = r.exception()
                out.append("exc %s %d" % (text.hex(), code))
            else:
                out.append(line_of((kind, r.number(kind))))
    except codec.CodecError as e:
        out.append("error %d %s" % (e.code, e.text))
    return out


def expected(ops):
    """What reading a record back must give, from the values alone."""
    out = []
    mark = False
    for op in ops:
        kind = op[0]
        if kind == "mark":
            mark = bool(op[1])
            out.append("mark %d" % op[1])
        elif kind in ("float", "double"):
            value = 0 if (mark and codec.is_zero(kind, op[1])) else op[1]  # -0.0 comes back as +0.0
            out.append(line_of((kind, value)))
        elif kind in ("str", "strw"):
            if not codec.utf8_check(op[1]):
                out.append("error %d %s" % (codec.SHORT_READ, codec.NOT_UTF8))
                return out
            if kind == "str":
                out.append(line_of(op))
                continue
            try:
                out.append("strw " + units_to_utf8(codec.utf8_to_units(op[1])).hex())
            except codec.CodecError as e:
                out.append("error %d %s" % (e.code, e.text))
                return out
        elif kind == "exc":
            out.append("exc %s %d" % (op[1].split(b"\0", 1)[0].hex(), op[2]))
        else:
            out.append(line_of(op))
    return out


def run_tool(tool, mode, text):
    result = subprocess.run([tool, mode], input=text, capture_output=True, text=True, timeout=240)
    if result.returncode != 0:
        raise SystemExit("tool %s failed (%d): %s" % (mode, result.returncode, result.stderr))
    return result.stdout.splitlines()


def split_records(lines):
    records, current = [], []
    for line in lines:
        if line == "---":
            records.append(current)
            current = []
        else:
            current.append(line)
    return records


def same(cpp, py):
    """Short-read texts end with the C++ source path, which only the C++ side knows."""
    if len(cpp) != len(py):
        return False
    for a, b in zip(cpp, py):
        if a != b and not (b.startswith("error %d CSerializeStream::checkReadLength" % codec.SHORT_READ)
                           and a.startswith(b + " ") and a.endswith(":867")):
            return False
    return True


def main():
    tool = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1234
    rng = random.Random(seed)
    records = [random_record(rng, rng.choice([0, 1, 3, 8, 9, 30, 100])) for _ in range(400)]
    records += [random_record(rng, 2500, bad_rate=0, toggle_rate=0) for _ in range(3)]  # masks longer than 254 bytes
    failures = []

    py_packets = [py_encode(ops) for ops in records]
    cpp_packets = run_tool(tool, "encode", "".join("\n".join(map(line_of, ops)) + "\n---\n" for ops in records))
    for i, (ops, py) in enumerate(zip(records, py_packets)):
        if cpp_packets[i] != py.hex():
            failures.append("record %d: packets differ\n  C++ %s\n  py  %s" % (i, cpp_packets[i], py.hex()))
            continue
        want = expected(ops)
        got = py_decode(bytes.fromhex(cpp_packets[i]), ops)
        if got != want:
            failures.append("record %d: python decode of the C++ packet\n  got  %s\n  want %s" % (i, got, want))

    # Whole packets, then cut ones: the C++ reader must agree with this codec, errors included.
    cases = [(py, ops) for py, ops in zip(py_packets, records)]
    for py, ops in zip(py_packets[:150], records[:150]):
        if len(py) > 1:
            cases.append((py[:rng.randint(1, len(py) - 1)], ops))
    decode_input = "".join(packet.hex() + "\n" + "".join(line_of(op) + "\n" for op in ops) + "---\n"
                           for packet, ops in cases)
    cpp_reads = split_records(run_tool(tool, "decode", decode_input))
    for i, ((packet, ops), cpp) in enumerate(zip(cases, cpp_reads)):
        py = py_decode(packet, ops)
        if not same(cpp, py):
            failures.append("case %d: C++ decode differs\n  C++ %s\n  py  %s" % (i, cpp, py))
        if i < len(records) and py != expected(ops):
            failures.append("case %d: decode differs from the values written\n  got  %s\n  want %s"
                            % (i, py, expected(ops)))
    if len(cpp_reads) != len(cases):
        failures.append("decode returned %d records for %d cases" % (len(cpp_reads), len(cases)))

    for f in failures[:10]:
        print(f)
    print("stream interop: %d records, %d cases checked, %d failures" % (len(records), len(cases), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
