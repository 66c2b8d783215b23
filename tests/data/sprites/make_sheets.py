#!/usr/bin/python3
"""Writes the test sprite sheet and its property lists in each sheet format.

sheet.png is 64 x 64: four 32 x 32 cells (red top-left, green top-right, blue
bottom-left, yellow bottom-right), each with a white 8 x 8 mark in its own
top-left corner so that flips and rotations show.
"""
import struct
import zlib

COLOURS = {(0, 0): (255, 0, 0), (1, 0): (0, 255, 0), (0, 1): (0, 0, 255), (1, 1): (255, 255, 0)}


def pixel(x, y):
    if x % 32 < 8 and y % 32 < 8:
        return (255, 255, 255, 255)
    return COLOURS[(x // 32, y // 32)] + (255,)


def write_png(path, width, height):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


def value(v):
    if isinstance(v, bool):
        return "<true/>" if v else "<false/>"
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    if isinstance(v, float):
        return "<real>%g</real>" % v
    if isinstance(v, list):
        return "<array>" + "".join(value(i) for i in v) + "</array>"
    if isinstance(v, dict):
        return "<dict>" + "".join("<key>%s</key>%s" % (k, value(i)) for k, i in v.items()) + "</dict>"
    return "<string>%s</string>" % v


def write_plist(path, frames, metadata):
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n')
        f.write(value({"frames": frames, "metadata": metadata}))
        f.write("\n</plist>\n")


CELLS = {"red": (0, 0), "green": (32, 0), "blue": (0, 32), "yellow": (32, 32)}


def rect(x, y, w, h):
    return "{{%d,%d},{%d,%d}}" % (x, y, w, h)


def main():
    write_png("sheet.png", 64, 64)
    # Format 0: numbers; the yellow frame is trimmed to its right half inside a 32 x 32
    # original, and its original width is written negative.
    f0 = {n + ".png": {"x": x, "y": y, "width": 32, "height": 32, "offsetX": 0.0, "offsetY": 0.0,
                       "originalWidth": 32, "originalHeight": 32} for n, (x, y) in CELLS.items()}
    f0["yellow.png"].update({"x": 48, "width": 16, "offsetX": 8.0, "originalWidth": -32})
    write_plist("format0.plist", f0, {"format": 0, "textureFileName": "sheet.png"})
    # Format 1: rect texts; a "rotated" key is ignored here.
    f1 = {n + ".png": {"frame": rect(x, y, 32, 32), "offset": "{0,0}", "sourceSize": "{32,32}", "rotated": True}
          for n, (x, y) in CELLS.items()}
    write_plist("format1.plist", f1, {"format": 1, "textureFileName": "sheet.png"})
    # Format 2: the green cell is read as a rotated frame.
    f2 = {n + ".png": {"frame": rect(x, y, 32, 32), "offset": "{0,0}", "sourceSize": "{32,32}",
                       "rotated": n == "green"} for n, (x, y) in CELLS.items()}
    write_plist("format2.plist", f2, {"format": 2, "textureFileName": "sheet.png"})
    # Format 3: size texts, aliases and a pixel format for the sheet's texture.
    f3 = {n + ".png": {"spriteSize": "{32,32}", "spriteOffset": "{0,0}", "spriteSourceSize": "{32,32}",
                       "textureRect": rect(x, y, 32, 32), "textureRotated": False,
                       "aliases": ["%s_a" % n, "%s_b" % n]} for n, (x, y) in CELLS.items()}
    write_plist("format3.plist", f3, {"format": 3, "textureFileName": "sheet.png", "pixelFormat": "RGBA4444",
                                      "size": "{64,64}"})

    # Animations, format 1: frames by name and a delay; "ghost.png" is in no sheet, and
    # an animation without "delay" is refused.
    with open("animations1.plist", "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n')
        f.write(value({"animations": {
            "walk": {"frames": ["red.png", "ghost.png", "green.png", "blue.png"], "delay": 0.1},
            "nodelay": {"frames": ["red.png"]},
            "lost": {"frames": ["ghost.png"], "delay": 0.1}}}))
        f.write("\n</plist>\n")
    # Format 2: delay units, notifications and loops; the sheet is named beside the file.
    with open("animations2.plist", "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n')
        f.write(value({
            "properties": {"format": 2, "spritesheets": ["format2.plist"]},
            "animations": {
                "spin": {"delayPerUnit": 0.2, "restoreOriginalFrame": True, "frames": [
                    {"spriteframe": "red.png", "delayUnits": 1.0, "notification": {"step": 1}},
                    {"spriteframe": "green.png", "delayUnits": 2.0, "notification": "not a map"},
                    {"spriteframe": "yellow.png", "delayUnits": 3.0}]},
                "never": {"delayPerUnit": 0.2, "loops": 0, "frames": [{"spriteframe": "ghost.png"}]}}}))
        f.write("\n</plist>\n")


if __name__ == "__main__":
    main()
