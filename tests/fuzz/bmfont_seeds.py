#!/usr/bin/env python3
"""Writes the seed inputs of the bitmap-font fuzz targets into tests/fuzz/<target>/seeds/.

One small font (three characters, two kerning pairs) in both control-file forms, written
here independently of the C++ code, plus a few damaged variants. Run it again after
changing a target's input layout:
    /usr/bin/python3 tests/fuzz/bmfont_seeds.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))

GLYPHS = [(65, 0, 0, 16, 20, 1, 2, 17), (86, 16, 0, 15, 20, -1, 2, 15), (97, 32, 4, 12, 16, 0, 6, 13)]
KERNINGS = [(65, 86, -2), (86, 65, -3)]


def text():
    lines = ['info face="Seed" size=24 bold=0 padding=1,2,3,4 spacing=1,1',
             "common lineHeight=30 base=24 scaleW=64 scaleH=32 pages=1",
             'page id=0 file="glyphs.png"',
             "chars count=%d" % len(GLYPHS)]
    for g in GLYPHS:
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15" % g)
    lines.append("kernings count=%d" % len(KERNINGS))
    for k in KERNINGS:
        lines.append("kerning first=%d second=%d amount=%d" % k)
    return ("\n".join(lines) + "\n").encode()


def block(kind, data):
    return struct.pack("<BI", kind, len(data)) + data


def binary_body():
    """Everything after the 4-byte header."""
    info = struct.pack("<H", 24) + bytes(5) + bytes([1, 2, 3, 4]) + b"\1\1\0Seed\0"
    common = struct.pack("<HH", 30, 24) + bytes(11)
    chars = b"".join(struct.pack("<IHHHHhhhBB", *g, 0, 15) for g in GLYPHS)
    pairs = b"".join(struct.pack("<IIh", *k) for k in KERNINGS)
    return block(1, info) + block(2, common) + block(3, b"glyphs.png\0") + block(4, chars) + block(5, pairs)


def write(target, name, data):
    folder = os.path.join(ROOT, target, "seeds")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    t = text()
    write("bmfont_text", "font", t)
    write("bmfont_text", "no-final-line-feed", t.rstrip(b"\n"))
    write("bmfont_text", "escaping-page", t.replace(b'"glyphs.png"', b'"../glyphs.png"'))
    write("bmfont_text", "long-line", b"char id=65 x=1" + b" " * 600 + b"xadvance=4\n")
    b = binary_body()
    write("bmfont_binary", "font", b)
    write("bmfont_binary", "cut-block", b[:-1])
    write("bmfont_binary", "short-blocks", block(1, b"\x30\0") + block(4, bytes(25)))
    write("bmfont_binary", "unterminated-page", block(3, b"glyphs.png"))


if __name__ == "__main__":
    main()
