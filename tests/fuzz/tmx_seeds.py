#!/usr/bin/python3
"""Writes the seed corpus of the `tmx` fuzz target (rewrites tests/fuzz/tmx/seeds): each
fixture map of tests/data/tilemaps in each layer encoding of tests/support/tmx_writer.py,
followed by a zero byte and the external tileset it names. Run with Debian's /usr/bin/python3.
"""
import base64
import os
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(ROOT, "..", "data", "tilemaps")
sys.path.insert(0, os.path.join(ROOT, "..", "support"))

import tmx_writer  # noqa: E402

TILESETS = {"ortho": "tiles.tsx", "hex": "tiles.tsx", "iso": "iso.tsx", "staggered": "iso.tsx"}


def main():
    seeds = os.path.join(ROOT, "tmx", "seeds")
    os.makedirs(seeds, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="vostel-tmx-seeds-") as scratch:
        for name, tileset in TILESETS.items():
            with open(os.path.join(DATA, tileset), "rb") as f:
                tsx = f.read()
            for encoding, path in tmx_writer.write_all(os.path.join(DATA, name + ".tmx"), scratch).items():
                with open(path, "rb") as f:
                    # The target writes the tileset as "tiles.tsx".
                    text = f.read().replace(b'source="iso.tsx"', b'source="tiles.tsx"')
                with open(os.path.join(seeds, "%s_%s.tmx" % (name, encoding)), "wb") as f:
                    f.write(text + b"\0" + tsx)
    layer = '<map width="2" height="2"><tileset firstgid="1" source="tiles.tsx"/>' \
            '<layer name="l" width="%s" height="%s"><data %s>%s</data></layer></map>'
    bomb = base64.b64encode(zlib.compress(b"\1" + bytes(16 << 20), 9)).decode()
    hostile = {
        "self_tileset": ('<map><tileset firstgid="1" source="tiles.tsx"/></map>',
                         '<tileset name="t"><tileset firstgid="2" source="tiles.tsx"/></tileset>'),
        "map_names_itself": ('<map><tileset firstgid="1" source="map.tmx"/><layer width="1" height="1"/></map>', ""),
        "data_before_layer": ('<map><data encoding="csv">1,2</data><tile id="1"/><object/><polygon points="1,2"/>'
                              '<layer name="a" width="1" height="1"/></map>', '<tile id="3"/><image source="x"/>'),
        "zlib_bomb": (layer % (2, 2, 'encoding="base64" compression="zlib"', bomb), ""),
        "huge_layer": (layer % (100000, 100000, 'encoding="csv"', "1,2,3"), ""),
        "unknown_compression": (layer % (2, 2, 'encoding="base64" compression="lzma"', "AQAAAAIAAAA="), ""),
    }
    for name, (tmx, tsx) in hostile.items():
        with open(os.path.join(seeds, name + ".tmx"), "wb") as f:
            f.write(tmx.encode() + b"\0" + tsx.encode())
    return 0


if __name__ == "__main__":
    sys.exit(main())
