#!/usr/bin/python3
"""Writes the scroll view bar's two white images as 8-bit palette PNGs in base-64 text,
ready to paste into engine/ui/ScrollViewBar.cpp: the half disc (12 x 6) from its alpha
table, and the body (12 x 1, opaque)."""

import base64
import struct
import zlib

HALF_CIRCLE_ALPHA = [
    [0, 0, 6, 110, 199, 243, 243, 199, 110, 6, 0, 0],
    [0, 27, 207, 255, 255, 255, 255, 255, 255, 207, 27, 0],
    [6, 207, 255, 255, 255, 255, 255, 255, 255, 255, 208, 7],
    [109, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 109],
    [199, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 199],
    [249, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 248],
]
BODY_ALPHA = [[255] * 12]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def palette_png(alpha_rows):
    """White pixels whose palette entries differ only in alpha."""
    alphas = sorted({a for row in alpha_rows for a in row})
    index = {a: i for i, a in enumerate(alphas)}
    height, width = len(alpha_rows), len(alpha_rows[0])
    raw = b"".join(b"\x00" + bytes(index[a] for a in row) for row in alpha_rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"\xff\xff\xff" * len(alphas))
    if alphas != [255]:
        png += chunk(b"tRNS", bytes(alphas))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    return png


def main():
    for name, rows in (("halfCircleImage", HALF_CIRCLE_ALPHA), ("bodyImage", BODY_ALPHA)):
        print(f'{name}: "{base64.b64encode(palette_png(rows)).decode()}"')


if __name__ == "__main__":
    main()
