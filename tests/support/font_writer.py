#!/usr/bin/python3
"""Writes small fonts of its own for the font tests and the font fuzz target: TrueType files
with outlined glyphs "A" and "B" (a triangle, and a square with a square hole), with or
without an embedded bitmap strike, and BDF files, each strike at 16 pixels in 1, 2, 4 or 8
bits a pixel.

    font_writer.py --seeds OUTDIR    writes the fuzz target's seeds: "outline.ttf", a
                                     strike of each depth beside the outlines
                                     ("strike<bits>.ttf") and alone ("strike<bits>.bdf")
    font_writer.py --strikes OUTDIR  writes the same strikes for the tests, and
                                     OUTDIR/strikes.txt: per file, the glyph's width, height
                                     and its pixels as levels 0..255, row by row

A strike's glyph "A" is 5 pixels wide and 7 high (rows padded to whole bytes), its pixels
counting up through the levels of its depth: (3 x + 5 y) mod 2^bits.
"""

import struct
import sys

UNITS = 1000
PPEM = 16
STRIKE_WIDTH, STRIKE_HEIGHT = 5, 7


def level(x, y, bits):
    return (3 * x + 5 * y) % (1 << bits)


def coverage(x, y, bits):
    return level(x, y, bits) * 255 // ((1 << bits) - 1)


def strike_rows(bits):
    """The glyph's rows, each padded to a whole byte, most significant bits first."""
    rows = []
    for y in range(STRIKE_HEIGHT):
        row = bytearray((STRIKE_WIDTH * bits + 7) // 8)
        for x in range(STRIKE_WIDTH):
            bit = x * bits
            row[bit // 8] |= level(x, y, bits) << (8 - bits - bit % 8)
        rows.append(bytes(row))
    return rows


# ---------------------------------------------------------------------------- TrueType

def simple_glyph(contours):
    """A glyf entry of closed contours of on-curve points."""
    points = [p for contour in contours for p in contour]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for contour in contours:
        end += len(contour)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes([1]) * len(points)  # on curve, two-byte deltas
    for axis in (0, 1):
        previous = 0
        for p in points:
            out += struct.pack(">h", p[axis] - previous)
            previous = p[axis]
    return out + b"\0" * (-len(out) % 4)


def glyphs():
    triangle = [[(100, 0), (500, 700), (900, 0)]]
    square = [[(100, 0), (100, 700), (800, 700), (800, 0)], [(300, 200), (600, 200), (600, 500), (300, 500)]]
    return [b"", simple_glyph(triangle), simple_glyph(square)]


def cmap():
    # Format 4: "A".."B" to glyphs 1..2, and the closing segment.
    ends, starts, deltas = [0x42, 0xFFFF], [0x41, 0xFFFF], [1 - 0x41, 1]
    segments = len(ends)
    body = struct.pack(">HHHH", segments * 2, 2, 0, 0)
    body += b"".join(struct.pack(">H", e) for e in ends) + struct.pack(">H", 0)
    body += b"".join(struct.pack(">H", s) for s in starts)
    body += b"".join(struct.pack(">h", d) for d in deltas)
    body += b"".join(struct.pack(">H", 0) for _ in range(segments))
    table = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + table


def strike_tables(bits):
    """EBLC and EBDT of one strike holding glyph 1 ("A") as image format 1."""
    metrics = struct.pack(">BBbbB", STRIKE_HEIGHT, STRIKE_WIDTH, 1, STRIKE_HEIGHT, STRIKE_WIDTH + 3)
    ebdt = struct.pack(">I", 0x00020000) + metrics + b"".join(strike_rows(bits))
    image_offset = 4
    # Index subtable format 1: offsets of glyphs 1..1 and the end.
    subtable = struct.pack(">HHI", 1, 1, image_offset) + struct.pack(">II", 0, len(ebdt) - image_offset)
    array = struct.pack(">HHI", 1, 1, 8)
    line = struct.pack(">bbBbbbbbbbbb", 12, -4, STRIKE_WIDTH + 3, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    size_table_offset = 8
    array_offset = size_table_offset + 48
    size = struct.pack(">IIII", array_offset, len(array) + len(subtable), 1, 0) + line + line
    size += struct.pack(">HHBBBb", 1, 1, PPEM, PPEM, bits, 1)
    eblc = struct.pack(">II", 0x00020000, 1) + size + array + subtable
    return eblc, ebdt


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def truetype(strike_bits=None):
    glyf_entries = glyphs()
    offsets = [0]
    for g in glyf_entries:
        offsets.append(offsets[-1] + len(g))
    tables = {
        b"head": struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS, 0, 0,
                             0, 0, 1000, 1000, 0, 8, 2, 1, 0),
        b"hhea": struct.pack(">IhhhHhhhhhh4hhH", 0x00010000, 800, -200, 0, 1000, 100, 100, 900, 1, 0, 0,
                             0, 0, 0, 0, 0, len(glyf_entries)),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyf_entries), 8, 2, 0, 0, 2, 0, 0, 0, 0, 0,
                             0, 0, 0),
        b"hmtx": b"".join(struct.pack(">Hh", 1000, 100) for _ in glyf_entries),
        b"cmap": cmap(),
        b"loca": b"".join(struct.pack(">I", o) for o in offsets),
        b"glyf": b"".join(glyf_entries),
    }
    if strike_bits is not None:
        tables[b"EBLC"], tables[b"EBDT"] = strike_tables(strike_bits)
    tags = sorted(tables)
    count = len(tags)
    power = 1
    while power * 2 <= count:
        power *= 2
    head = struct.pack(">IHHHH", 0x00010000, count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    offset = len(head) + 16 * count
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return head + directory + body


# ---------------------------------------------------------------------------- BDF

def bdf(bits):
    lines = ["STARTFONT 2.1", "FONT -test-strike-medium-r-normal--16-160-72-72-c-80-iso10646-1",
             "SIZE %d 72 72 %d" % (PPEM, bits), "FONTBOUNDINGBOX 8 16 0 -4", "STARTPROPERTIES 5",
             "PIXEL_SIZE %d" % PPEM, "FONT_ASCENT 12", "FONT_DESCENT 4", 'CHARSET_REGISTRY "ISO10646"',
             'CHARSET_ENCODING "1"', "ENDPROPERTIES", "CHARS 1", "STARTCHAR A", "ENCODING 65", "SWIDTH 500 0",
             "DWIDTH 8 0", "BBX %d %d 1 0" % (STRIKE_WIDTH, STRIKE_HEIGHT), "BITMAP"]
    lines += [row.hex().upper() for row in strike_rows(bits)]
    return ("\n".join(lines + ["ENDCHAR", "ENDFONT"]) + "\n").encode()


def strikes():
    out = []
    for bits in (1, 2, 4, 8):
        out.append(("strike%d.ttf" % bits, truetype(bits), bits))
        out.append(("strike%d.bdf" % bits, bdf(bits), bits))
    return out


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("--seeds", "--strikes"):
        sys.stderr.write(__doc__)
        return 2
    folder = sys.argv[2]
    files = [(name, data) for name, data, _ in strikes()]
    if sys.argv[1] == "--seeds":
        files.append(("outline.ttf", truetype()))
    for name, data in files:
        with open("%s/%s" % (folder, name), "wb") as f:
            f.write(data)
    if sys.argv[1] == "--strikes":
        with open("%s/strikes.txt" % folder, "w") as f:
            for name, _, bits in strikes():
                levels = [coverage(x, y, bits) for y in range(STRIKE_HEIGHT) for x in range(STRIKE_WIDTH)]
                f.write("%s %d %d %s\n" % (name, STRIKE_WIDTH, STRIKE_HEIGHT, " ".join(map(str, levels))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
