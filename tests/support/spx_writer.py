#!/usr/bin/python3
"""Writes SPX animation files from descriptions, independently of the game's reader.

    spx_writer.py OUTDIR             writes OUTDIR/<case>.spx and OUTDIR/<case>.expect for
                                     every case below: every version 10..14, both delay
                                     modes, key points, duplicate action and key names,
                                     shared image ids, both trailer forms, and one broken file
                                     for each result code the reader gives
    spx_writer.py --seeds OUTDIR     writes only the .spx files (the fuzz corpus seeds)
    spx_writer.py --sprites OUTDIR   writes the files the player's tests show: hero.spx and
                                     hero_copy.spx over tiles.png (see sprite_layout)

An .expect file is "result N" and, for a file that loads, the records in the text form that
the reader's test prints: one line per record, numbers in decimal, texts in hex.
All values are big-endian; counts are signed 16-bit.
"""
import os
import struct
import sys
import zlib

MAGIC = 0x53505833


def rect(r):
    return struct.pack(">4h", *r)


def text8(name):
    # A length of 128 or more is written as its low byte, as a broken writer would.
    return struct.pack(">B", len(name) & 0xFF) + name


def write(layout):
    """The bytes of an SPX file from a description (dict)."""
    version = layout["version"]
    out = struct.pack(">ib", layout.get("magic", MAGIC), version)
    out += struct.pack(">h", len(layout["images"]))
    for image in layout["images"]:
        out += struct.pack(">3h", image["id"], image["a"], image["b"]) + text8(image["name"])
    out += struct.pack(">h", len(layout["tiles"]))
    for tile in layout["tiles"]:
        out += struct.pack(">bh", tile["kind"], tile["image"])
        if tile["kind"] == 1:
            out += struct.pack(">4h", *tile["grid"])
        else:
            out += struct.pack(">h", len(tile["clips"])) + b"".join(rect(c) for c in tile["clips"])
    out += struct.pack(">h", len(layout["frames"]))
    for frame in layout["frames"]:
        out += struct.pack(">i", frame["id"]) + rect(frame["bounds"])
        out += struct.pack(">h", len(frame["elements"]))
        for e in frame["elements"]:
            out += struct.pack(">bihhbhh", e.get("tag", 1), e["value"], e["tile"], e["clip"], e["flag"], e["x"],
                               e["y"])
        out += struct.pack(">h", len(frame["collisions"])) + b"".join(rect(c) for c in frame["collisions"])
    out += struct.pack(">h", len(layout["actions"]))
    for action in layout["actions"]:
        mode = action["mode"]
        out += text8(action["name"]) + struct.pack(">b", mode) + rect(action["rect"])
        out += struct.pack(">hh", action["transform"], len(action["entries"]))
        for frame, delay in action["entries"]:
            out += struct.pack(">h", frame)
            if mode == 1:
                out += struct.pack(">i", delay)
        if version == 14:
            out += rect(action["bounds"])
        if version >= 13:
            out += struct.pack(">h", len(action["keys"]))
            for key, x, y in action["keys"]:
                out += struct.pack(">h", len(key)) + key + struct.pack(">ii", x, y)
    if version == 14:
        out += rect(layout["file_bounds"])
    return out + layout.get("trailer", b"")


def expect(layout):
    """What the reader must make of a description that loads."""
    version = layout["version"]
    lines = ["result 0", "trailer %d" % (layout.get("trailer", b"")[:8] == b"\x01" + b"\0" * 7)]
    lines.append("bounds %d %d %d %d" % tuple(layout["file_bounds"] if version == 14 else (0, 0, 0, 0)))
    for image in layout["images"]:
        lines.append("image %d %d %d %s" % (image["id"], image["a"], image["b"], image["name"].hex()))
    for tile in layout["tiles"]:
        index = next(i for i, image in enumerate(layout["images"]) if image["id"] == tile["image"])
        if tile["kind"] == 1:
            grid = tile["grid"]
            lines.append("tile 1 %d %d grid %d %d %d %d count %d" % (tile["image"], index, *grid, grid[2] * grid[3]))
        else:
            lines.append("tile 2 %d %d count %d" % (tile["image"], index, len(tile["clips"])))
            lines += ["clip %d %d %d %d" % tuple(c) for c in tile["clips"]]
    for frame in layout["frames"]:
        lines.append("frame %d %d %d %d %d" % (frame["id"], *frame["bounds"]))
        for e in frame["elements"]:
            lines.append("element %d %d %d %d %d %d" % (e["value"], e["x"], e["y"], e["flag"], e["tile"], e["clip"]))
        lines += ["collision %d %d %d %d" % tuple(c) for c in frame["collisions"]]
    index = {}
    for i, action in enumerate(layout["actions"]):
        bounds = action["bounds"] if version == 14 else (0, 0, 0, 0)
        lines.append("action %s %d rect %d %d %d %d bounds %d %d %d %d" %
                     (action["name"].hex(), action["transform"], *action["rect"], *bounds))
        for frame, delay in action["entries"]:
            lines.append("entry %d %d" % (frame, delay if action["mode"] == 1 else 0))
        keys = {}
        if version >= 13:
            for key, x, y in action["keys"]:
                keys[key.split(b"\0")[0]] = (x, y)
        for key in sorted(keys):
            lines.append("key %s %d %d" % (key.hex(), *keys[key]))
        index[action["name"]] = i
    for name in sorted(index):
        lines.append("index %s %d" % (name.hex(), index[name]))
    return "\n".join(lines) + "\n"


def base(version, mode=1):
    """Two images (sharing an id with a third), a clip tile and a grid tile, two frames."""
    return {
        "version": version,
        "images": [
            {"id": 7, "a": 1, "b": -2, "name": b"hero.png"},
            {"id": 9, "a": 0, "b": 0, "name": b"../shared/fx.png"},
            {"id": 7, "a": 3, "b": 4, "name": b"hero_copy.png"},
        ],
        "tiles": [
            {"kind": 2, "image": 7, "clips": [(0, 0, 16, 16), (16, 0, 32, 16), (0, 16, 16, 32)]},
            {"kind": 1, "image": 9, "grid": (8, 8, 2, 3)},
        ],
        "frames": [
            {"id": 100, "bounds": (-8, -16, 8, 0), "collisions": [(-4, -12, 4, 0)],
             "elements": [{"value": 5, "tile": 0, "clip": 2, "flag": -1, "x": -8, "y": -16},
                          {"value": -70000, "tile": 0, "clip": 1, "flag": 3, "x": 0, "y": -16}]},
            {"id": -1, "bounds": (0, 0, 0, 0), "collisions": [], "elements": []},
        ],
        "actions": [
            {"name": b"walk", "mode": mode, "rect": (1, 2, 3, 4), "transform": 2,
             "entries": [(0, 100), (1, 250), (0, -30)], "bounds": (-9, -9, 9, 9),
             "keys": [(b"head", 3, -20), (b"hand", -5, 7)]},
            {"name": b"idle", "mode": 2, "rect": (0, 0, 0, 0), "transform": 7, "entries": [(1, 0)],
             "bounds": (0, 0, 1, 1), "keys": []},
        ],
        "file_bounds": (-32, -48, 32, 0),
    }


def cases():
    """(name, description, result); a result of None means the description loads."""
    out = []
    for version in (10, 11, 12, 13, 14):
        out.append(("v%d" % version, base(version), None))
    out.append(("v12_mode2", base(12, mode=2), None))
    out.append(("v14_mode0", base(14, mode=0), None))

    # Duplicate action names (the later wins), duplicate keys (the later wins), a key cut at
    # its first zero byte, a name of the longest length.
    dup = base(14)
    dup["actions"].append(dict(dup["actions"][0], transform=5, entries=[(1, 40)]))
    dup["actions"][0]["keys"] += [(b"head", 11, 12), (b"foot\0tail", 1, 2)]
    dup["actions"][1]["name"] = b"n" * 127
    out.append(("v14_duplicates", dup, None))
    out.append(("v13_keys", dict(base(13), trailer=b""), None))

    out.append(("trailer_set", dict(base(14), trailer=b"\x01" + b"\0" * 7), None))
    out.append(("trailer_reversed", dict(base(14), trailer=b"\0" * 7 + b"\x01"), None))
    out.append(("trailer_short", dict(base(12), trailer=b"\x01\0\0"), None))
    out.append(("trailer_long", dict(base(10), trailer=b"\x01" + b"\0" * 7 + b"junk"), None))

    empty = {"version": 12, "images": [], "tiles": [], "frames": [], "actions": [], "file_bounds": (0, 0, 0, 0)}
    out.append(("empty", empty, None))

    # Broken files.
    out.append(("bad_magic", dict(base(14), magic=0x53505832), 12))
    out.append(("version_9", base(9), 12))
    out.append(("version_15", base(15), 12))
    unknown = base(14)
    unknown["tiles"][1]["image"] = 8
    out.append(("unknown_image", unknown, 4))
    no_images = base(12)
    no_images["images"] = []
    out.append(("no_images", no_images, 4))
    kind3 = base(12)
    kind3["tiles"][0]["kind"] = 3
    out.append(("tile_kind_3", kind3, 7))
    tag0 = base(12)
    tag0["frames"][0]["elements"][1]["tag"] = 0
    out.append(("element_tag_0", tag0, 7))
    return out


def raw_cases():
    """Broken files written byte by byte: (name, bytes, result)."""
    head = struct.pack(">ib", MAGIC, 14)
    full = write(base(12))
    frames_at = full.index(struct.pack(">i", 100))
    long_name = base(12)
    long_name["images"][0]["name"] = b"x" * 128  # the length byte reads as -128
    long_key = base(13)
    long_key["actions"][0]["keys"][0] = (b"k" * 128, 1, 2)
    negative_key = bytearray(write(base(13)))
    at = negative_key.index(struct.pack(">h", 4) + b"head")
    negative_key[at:at + 2] = struct.pack(">h", -1)
    return [
        ("magic_only", head, 11),
        ("inside_frames", full[:frames_at + 7], 11),
        ("negative_count", head + struct.pack(">h", -1), 11),
        ("count_too_big", head + struct.pack(">h", 30000) + b"\0" * 40, 11),
        ("clip_count_too_big", struct.pack(">ib", MAGIC, 12) + struct.pack(">h", 0) + struct.pack(">hbhh", 1, 2, 0, 32767),
         11),
        ("name_length_128", write(long_name), 11),
        ("key_length_128", write(long_key), 11),
        ("key_length_negative", bytes(negative_key), 11),
        ("short_file", b"SPX", 11),
    ]


def sprite_layout():
    """Three 16 x 16 clips of tiles.png (red, green, blue, each with a white top-left corner,
    so flips and turns show). Frame 0 is an L of three clips, frame 1 two clips side by side,
    frame 2 three clips in a column; frame 0 is hit only on its left column. Actions "t0" to
    "t7" play frames 0, 1, 2 for 100 ms each under transform codes 0 to 7; "walk" plays the
    same untransformed and has the key point "head"; "still" has no entries."""
    frames = [
        {"id": 1, "bounds": (-16, -32, 16, 0), "collisions": [(-16, -32, 0, 0)],
         "elements": [{"value": 0, "tile": 0, "clip": 0, "flag": 0, "x": -16, "y": -32},
                      {"value": 0, "tile": 0, "clip": 1, "flag": 0, "x": 0, "y": -32},
                      {"value": 0, "tile": 0, "clip": 2, "flag": 0, "x": -16, "y": -16}]},
        {"id": 2, "bounds": (-16, -16, 16, 0), "collisions": [],
         "elements": [{"value": 0, "tile": 0, "clip": 2, "flag": 0, "x": -16, "y": -16},
                      {"value": 0, "tile": 0, "clip": 1, "flag": 0, "x": 0, "y": -16}]},
        {"id": 3, "bounds": (-8, -48, 8, 0), "collisions": [(-8, -48, 8, 0)],
         "elements": [{"value": 0, "tile": 0, "clip": 1, "flag": 0, "x": -8, "y": -48},
                      {"value": 0, "tile": 0, "clip": 2, "flag": 0, "x": -8, "y": -32},
                      {"value": 0, "tile": 0, "clip": 0, "flag": 0, "x": -8, "y": -16}]},
    ]
    entries = [(0, 100), (1, 100), (2, 100)]
    actions = [{"name": b"t%d" % code, "mode": 1, "rect": (0, 0, 0, 0), "transform": code, "entries": entries,
                "bounds": (-16, -32, 16, 0), "keys": []} for code in range(8)]
    actions.append({"name": b"walk", "mode": 1, "rect": (0, 0, 0, 0), "transform": 0, "entries": entries,
                    "bounds": (-16, -32, 16, 0), "keys": [(b"head", 2, -30)]})
    actions.append({"name": b"still", "mode": 1, "rect": (0, 0, 0, 0), "transform": 0, "entries": [],
                    "bounds": (0, 0, 0, 0), "keys": []})
    return {
        "version": 14,
        "images": [{"id": 1, "a": 0, "b": 0, "name": b"tiles.png"}],
        "tiles": [{"kind": 2, "image": 1, "clips": [(0, 0, 16, 16), (16, 0, 32, 16), (32, 0, 48, 16)]}],
        "frames": frames,
        "actions": actions,
        "file_bounds": (-16, -32, 16, 0),
    }


def tiles_png():
    """48 x 16 RGBA: red, green and blue squares, each with a white 4 x 4 top-left corner."""
    colours = [(220, 40, 40), (40, 200, 60), (50, 80, 230)]
    rows = b""
    for y in range(16):
        row = b"\0"
        for x in range(48):
            colour = (255, 255, 255) if x % 16 < 4 and y < 4 else colours[x // 16]
            row += bytes(colour) + b"\xff"
        rows += row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 48, 16, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write_sprites(folder):
    os.makedirs(folder, exist_ok=True)
    for name in ("hero.spx", "hero_copy.spx"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(write(sprite_layout()))
    with open(os.path.join(folder, "tiles.png"), "wb") as f:
        f.write(tiles_png())


def main(argv):
    if argv[1:2] == ["--sprites"]:
        write_sprites(argv[-1])
        return 0
    seeds_only = argv[1:2] == ["--seeds"]
    folder = argv[-1]
    os.makedirs(folder, exist_ok=True)
    entries = [(name, write(layout), result, layout) for name, layout, result in cases()]
    entries += [(name, data, result, None) for name, data, result in raw_cases()]
    entries.append(("sprite", write(sprite_layout()), None, sprite_layout()))
    for name, data, result, layout in entries:
        with open(os.path.join(folder, name + ".spx"), "wb") as f:
            f.write(data)
        if seeds_only:
            continue
        with open(os.path.join(folder, name + ".expect"), "w") as f:
            f.write(expect(layout) if result is None else "result %d\n" % result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
