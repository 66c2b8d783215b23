#!/usr/bin/python3
"""Writes the tile map fixtures: the tileset images, then the maps and their external
tileset, written by the tile-map editor (Debian's `tiled`) from the descriptions below.

tiles.png holds eight 32 x 32 tiles in two rows of four, with a margin of 1 and a spacing
of 2 pixels; each tile has its own colour and a white 8 x 8 mark in its top-left corner,
so flips and rotations show. Tile 8 (local id 7) is a centred opaque 16 x 16 square in a
faint ring (alpha 96) on transparent ground, for the alpha test. iso.png holds four 64 x 32 diamonds in one row.

Run it from anywhere; it rewrites the files beside it.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

TILE_COLOURS = [(220, 40, 40), (40, 180, 40), (40, 80, 220), (230, 200, 30),
                (200, 60, 200), (30, 200, 200), (240, 140, 20), (120, 120, 120)]
ISO_COLOURS = [(200, 70, 50), (60, 160, 70), (60, 90, 200), (210, 190, 60)]


def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def tiles_pixel(x, y):
    # margin 1, spacing 2: tile column c starts at 1 + 34 c.
    cx, cy = x - 1, y - 1
    if cx < 0 or cy < 0 or cx % 34 >= 32 or cy % 34 >= 32 or cx // 34 > 3 or cy // 34 > 1:
        return (0, 0, 0, 0)
    tile = cy // 34 * 4 + cx // 34
    lx, ly = cx % 34, cy % 34
    if tile == 7:
        if 8 <= lx < 24 and 8 <= ly < 24:
            return (120, 120, 120, 255)
        # A faint ring that the alpha test of a "gx_vertexz" layer leaves out.
        return (120, 120, 120, 96) if 2 <= lx < 30 and 2 <= ly < 30 else (0, 0, 0, 0)
    if lx < 8 and ly < 8:
        return (255, 255, 255, 255)
    return TILE_COLOURS[tile] + (255,)


def iso_pixel(x, y):
    tile, lx = x // 64, x % 64
    # Inside the diamond whose corners touch the middle of each edge.
    if abs(lx - 31.5) / 32 + abs(y - 15.5) / 16 > 1:
        return (0, 0, 0, 0)
    if lx < 32 and y < 16 and abs(lx - 31.5) / 32 + abs(y - 15.5) / 16 > 0.6:
        return (255, 255, 255, 255)  # the upper-left edge, so the orientation shows
    return ISO_COLOURS[tile] + (255,)


def props(**values):
    out = []
    for name, value in values.items():
        kind = "int" if isinstance(value, int) and not isinstance(value, bool) else "string"
        out.append({"name": name, "type": kind, "value": value})
    return out


def tile_layer(layer_id, name, width, height, data, **extra):
    layer = {"type": "tilelayer", "id": layer_id, "name": name, "width": width, "height": height,
             "x": 0, "y": 0, "opacity": 1, "visible": True, "data": data}
    layer.update(extra)
    return layer


def map_json(orientation, width, height, tw, th, tileset, layers, **extra):
    doc = {"type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": orientation,
           "renderorder": "right-down", "width": width, "height": height, "tilewidth": tw,
           "tileheight": th, "infinite": False, "nextlayerid": 10, "nextobjectid": 10,
           "tilesets": [{"firstgid": 1, "source": os.path.join(HERE, tileset)}], "layers": layers}
    doc.update(extra)
    return doc


def ortho():
    ground = [1 + (x + y) % 4 for y in range(10) for x in range(10)]
    deco = [0] * 100
    for i, gid in ((11, 5), (12, 6), (23, 7), (34, 2), (45, 8), (56, 3 | 0x80000000), (67, 4 | 0x40000000)):
        deco[i] = gid
    hidden = [1] * 100
    objects = {"type": "objectgroup", "id": 4, "name": "objects", "opacity": 1, "visible": True,
               "x": 0, "y": 0, "properties": props(kind="markers", first="group"),
               "objects": [
                   {"id": 1, "name": "spawn", "type": "start", "x": 0, "y": 0, "width": 32, "height": 32,
                    "rotation": 0, "visible": True, "properties": props(speed=3, label="go")},
                   {"id": 2, "name": "fence", "type": "", "x": 64, "y": 96, "width": 0, "height": 0,
                    "rotation": 0, "visible": True,
                    "polygon": [{"x": 0, "y": 0}, {"x": 32, "y": 0}, {"x": 32, "y": 48}]},
                   {"id": 3, "name": "road", "type": "", "x": 160, "y": 32, "width": 0, "height": 0,
                    "rotation": 30, "visible": True,
                    "polyline": [{"x": 0, "y": 0}, {"x": 64, "y": 32}, {"x": 96, "y": -16}]},
               ]}
    layers = [tile_layer(1, "ground", 10, 10, ground, properties=props(depth=1, name="first")),
              tile_layer(2, "deco", 10, 10, deco, opacity=0.5),
              tile_layer(3, "hidden", 10, 10, hidden, visible=False),
              objects]
    return map_json("orthogonal", 10, 10, 32, 32, "tiles.tsx", layers,
                    properties=props(title="meadow", level=3))


def iso():
    ground = [1 + (x + 2 * y) % 4 for y in range(10) for x in range(10)]
    return map_json("isometric", 10, 10, 64, 32, "iso.tsx", [tile_layer(1, "ground", 10, 10, ground)])


def hexagonal():
    ground = [1 + (x + y) % 6 for y in range(8) for x in range(8)]
    return map_json("hexagonal", 8, 8, 32, 32, "tiles.tsx", [tile_layer(1, "ground", 8, 8, ground)],
                    hexsidelength=16, staggeraxis="y", staggerindex="odd")


def staggered():
    ground = [1 + (x + y) % 4 for y in range(12) for x in range(8)]
    return map_json("staggered", 8, 12, 64, 32, "iso.tsx", [tile_layer(1, "ground", 8, 12, ground)],
                    staggeraxis="y", staggerindex="odd")


def tileset_json(name, tw, th, image, width, height, count, columns, spacing=0, margin=0, tiles=None):
    doc = {"type": "tileset", "version": "1.8", "tiledversion": "1.8.2", "name": name, "tilewidth": tw,
           "tileheight": th, "spacing": spacing, "margin": margin, "tilecount": count, "columns": columns,
           "image": os.path.join(HERE, image), "imagewidth": width, "imageheight": height}
    if tiles:
        doc["tiles"] = tiles
    return doc


def tiled(*args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run(["tiled", *args], check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    write_png(os.path.join(HERE, "tiles.png"), 136, 68, tiles_pixel)
    write_png(os.path.join(HERE, "iso.png"), 256, 32, iso_pixel)
    tilesets = {
        "tiles": tileset_json("tiles", 32, 32, "tiles.png", 136, 68, 8, 4, spacing=2, margin=1,
                              tiles=[{"id": 2, "properties": props(kind="water", cost=3)},
                                     {"id": 4, "properties": props(kind="rock")}]),
        "iso": tileset_json("iso", 64, 32, "iso.png", 256, 32, 4, 4),
    }
    maps = {"ortho": ortho(), "iso": iso(), "hex": hexagonal(), "staggered": staggered()}
    with tempfile.TemporaryDirectory() as scratch:
        env_home = os.path.join(scratch, "home")
        os.makedirs(env_home)
        os.environ["HOME"] = env_home
        os.environ["XDG_RUNTIME_DIR"] = env_home
        os.environ["TMPDIR"] = env_home
        for name, doc in tilesets.items():
            source = os.path.join(scratch, name + ".json")
            with open(source, "w") as f:
                json.dump(doc, f)
            tiled("--export-tileset", "tsx", source, os.path.join(HERE, name + ".tsx"))
        # Paths are written relative to the written file, so the maps name "tiles.tsx".
        for name, doc in maps.items():
            source = os.path.join(scratch, name + ".json")
            with open(source, "w") as f:
                json.dump(doc, f)
            tiled("--export-map", "tmx", source, os.path.join(HERE, name + ".tmx"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
