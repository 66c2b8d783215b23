#!/usr/bin/env python3
"""The account server's body codec, written apart from the client as a check of it.

A body is the gzip of "x", one decimal number per character of the Base64 text of the
JSON (each character's code plus the code of key-table entry i mod 64), joined by "_",
and "y". The client sends Base64 in 64-column lines with CR LF; replies are one line.

Command line: codec.py (encode|decode) --table TABLE [--lines] < input > output
"""

import argparse
import base64
import gzip
import json
import sys
import zlib


def check_table(table):
    if len(table) != 64 or any(not (0x21 <= ord(c) <= 0x7E) for c in table):
        raise ValueError("a key table is 64 printable ASCII characters")
    return table


def base64_lines(data):
    """Base64 in lines of 64 characters joined by CR LF, as the client writes it."""
    text = base64.b64encode(data).decode("ascii")
    return "\r\n".join(text[i:i + 64] for i in range(0, len(text), 64))


def scramble(text, table):
    return "_".join(str(ord(c) + ord(table[i % 64])) for i, c in enumerate(text))


def encode(value, table, lines=False):
    """The body of a JSON value; one Base64 line unless `lines` (the client's form)."""
    check_table(table)
    data = json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    text = base64_lines(data) if lines else base64.b64encode(data).decode("ascii")
    return gzip.compress(("x" + scramble(text, table) + "y").encode("utf-8"))


def leading_int(part):
    """The 32-bit reading of a decimal text: blanks, a sign, digits; 0 without digits."""
    s = part.lstrip(" \t\n\r\f\v")
    sign = 1
    if s[:1] in ("+", "-"):
        sign = -1 if s[0] == "-" else 1
        s = s[1:]
    digits = ""
    for c in s:
        if not c.isdigit() or not c.isascii():
            break
        digits += c
    value = sign * int(digits) if digits else 0
    return max(-2**31, min(2**31 - 1, value))


def unscramble(framed, table):
    if len(framed) < 2:
        raise ValueError("no frame")
    parts = framed[1:-1].split("_")
    return "".join(chr((leading_int(p) - ord(table[i % 64])) % 65536) for i, p in enumerate(parts))


def decode(body, table, drop_line_breaks=True):
    """The JSON value of a body. The server drops CR and LF after unscrambling, since the
    client's bodies come in lines; the client itself would refuse them in a reply."""
    check_table(table)
    text = zlib.decompress(body, 47).decode("utf-8")
    plain = unscramble(text, table)
    if drop_line_breaks:
        plain = plain.replace("\r", "").replace("\n", "")
    data = base64.b64decode(plain.encode("ascii"), validate=True)
    value = json.loads(data.decode("utf-8"))
    if not isinstance(value, (dict, list)):
        raise ValueError("the top level is not an object or an array")
    return value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["encode", "decode"])
    parser.add_argument("--table", required=True)
    parser.add_argument("--lines", action="store_true", help="encode in 64-column lines")
    args = parser.parse_args()
    data = sys.stdin.buffer.read()
    if args.mode == "encode":
        sys.stdout.buffer.write(encode(json.loads(data), args.table, args.lines))
    else:
        sys.stdout.write(json.dumps(decode(data, args.table), ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
