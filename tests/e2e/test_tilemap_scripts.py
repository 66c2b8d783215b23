#!/usr/bin/env python3
"""A script package loads a TMX map and reads and changes it through the script bindings;
a headless run of vostel logs the answers and draws the changed map, compared with a
golden frame."""
import os
import shutil
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = os.path.join(SOURCE_DIR, "tests", "data", "tilemaps")
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "tilemaps")
TOLERANCE = 3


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
            "short table false Table's len is not equal to the layer's tile count",
            "empty table false Table's len equal 0",
            "setTiles returns the layer true",
            "after setTiles 4 1073741824",
            "after setTiles 9,9 7 0",
        ], result.stdout)
        assert_matches_golden(self, shot, os.path.join(GOLDEN, "script-map.png"), TOLERANCE)


if __name__ == "__main__":
    unittest.main()
