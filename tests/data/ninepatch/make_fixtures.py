#!/usr/bin/env python3
"""Writes the nine-patch fixtures of the parser tests (RGBA PNGs, no dependencies)."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
CLEAR = (0, 0, 0, 0)
MARK = (0, 0, 0, 255)
FILL = (120, 140, 160, 255)


def png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    (HERE / path).write_bytes(data)


def nine_patch(width, height, xs, ys):
    """Filled interior, marks on the top row at xs and the left column at ys."""
    img = [[FILL if x > 0 and y > 0 else CLEAR for x in range(width)] for y in range(height)]
    for x in xs:
        img[0][x] = MARK
    for y in ys:
        img[y][0] = MARK
    return img


# Top marks 3..6, side marks 2..4: insets (3, 2, 4, 3).
png("button.9.png", nine_patch(10, 8, range(3, 7), range(2, 5)))
# Marks that run to the image's far edges.
png("to_edge.9.png", nine_patch(10, 8, range(2, 10), range(5, 8)))
# No marks at all.
png("plain.9.png", nine_patch(6, 6, [], []))

# An atlas holding an 8x6 nine-patch (top marks 2..5, side marks 1..3) turned a quarter
# clockwise at (5, 4), so it is 6 across and 8 down, with other pictures beside it; a
# mark run on the top row at 1..4 that a 3-wide region at the origin cuts short.
region = nine_patch(8, 6, range(2, 6), range(1, 4))
atlas = [[CLEAR for _ in range(20)] for _ in range(14)]
for uy in range(6):
    for ux in range(8):
        atlas[4 + ux][5 + (6 - 1 - uy)] = region[uy][ux]
for y in range(14):
    for x in range(12, 20):
        atlas[y][x] = FILL
for x in range(1, 5):
    atlas[0][x] = MARK
png("atlas_rotated.png", atlas)
