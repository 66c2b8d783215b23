#!/usr/bin/env python3
"""A script package loads a TMX map and reads and changes it through the script bindings;
a headless run of vostel logs the answers and draws the changed map, compared with a
golden frame. A second package shows the same map through "gxexp.TMXTiledMap" and a TGA
tile map through "gx.TileMapAtlas", both under a "gx.ParallaxNode" that an action scrolls."""
import os
import shutil
import struct
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = os.path.join(SOURCE_DIR, "tests", "data", "tilemaps")
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "tilemaps")
TOLERANCE = 3


def tga(width, height, reds):
    """A run-length 24-bit TGA, top row first as given; tile numbers in the red channel."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    body = b"".join(b"\x80" + bytes([0, 0, red]) for red in reds)
    return header + body


class TilemapScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-tilemaps-", os.path.join(HERE, "tilemap_scripts", "Main.lua"))
        for name in ("ortho.tmx", "tiles.tsx", "tiles.png"):
            shutil.copy(os.path.join(MAPS, name), self.package.bundle)

    def tearDown(self):
        self.package.close()

    def test_scripts_read_and_change_a_map(self):
        result, shot, logs = self.package.run_frames(3)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, [
            "layers 2 10 32",
            "title meadow level 3",
            "spawn spawn start 0 288 3",
            "fence 3 32 48",
            "road 3 -16 30",
            "gid 3 water 3",
            "gid 2 nil",
            "1,0 5 2147483648",
            "2,0 6 1610612736",
            "0,0 without flags 8 0",
            "deco 6,5 3 2147483648",
            "short table false gx.TMXLayer:setTiles: argument 1 ('tiles') has 3 gids; the layer has 100 cells",
            "empty table false gx.TMXLayer:setTiles: argument 1 ('tiles') has 0 gids; the layer has 100 cells",
            "setTiles returns the layer true",
            "after setTiles 4 1073741824",
            "after setTiles 9,9 7 0",
        ], result.stdout)
        assert_matches_golden(self, shot, os.path.join(GOLDEN, "script-map.png"), TOLERANCE)


class TilemapScroll(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-tilemap-scroll-", os.path.join(HERE, "tilemap_scroll", "Main.lua"))
        for name in ("ortho.tmx", "tiles.tsx", "tiles.png"):
            shutil.copy(os.path.join(MAPS, name), self.package.bundle)
        with open(os.path.join(self.package.bundle, "map.tga"), "wb") as f:
            f.write(tga(4, 3, [1, 2, 0, 3, 0, 4, 5, 6, 7, 0, 1, 2]))

    def tearDown(self):
        self.package.close()

    def test_a_parallax_node_scrolls_the_fast_and_the_tga_map(self):
        result, shot, logs = self.package.run_frames(40)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, [
            "fast map <FastTMXTiledMap | Tag = -1, Layers = 2 10 meadow",
            "ground <FastTMXLayer | tag = 0, size = 32,32> first",
            "ground 2,0 64 288",
            "ground gids 8 3 0",
            "tga 128 96 1",
            "tga after setTile 6",
            "parallax children 2",
        ], result.stdout)
        assert_matches_golden(self, shot, os.path.join(GOLDEN, "script-scroll.png"), TOLERANCE)


if __name__ == "__main__":
    unittest.main()
