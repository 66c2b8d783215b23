#!/usr/bin/env python3
"""A script package makes a terrain from a data table with five detail maps: the defaults and
crack-fix mode 1 apply, only four maps are used and the fifth is logged, heights asked as
(x, z) and as {x, z} agree, the four-value form gives the normal, and the frame matches a
golden."""
import math
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting")
COLOURS = [(80, 160, 70), (130, 120, 110), (220, 200, 140), (240, 240, 250), (255, 0, 255)]


def hills():
    """33 x 33 RGBA; red carries the height."""
    rows = []
    for y in range(33):
        row = []
        for x in range(33):
            v = int(127.5 + 100 * math.sin(x * 0.3) * math.cos(y * 0.25))
            row += [v, 0, 0, 255]
        rows.append(row)
    return rows


class TerrainScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-terrain-", os.path.join(HERE, "terrain_scripts", "Main.lua"))
        bundle = self.package.bundle
        write_png(os.path.join(bundle, "hills.png"), 33, 33, hills())
        for i, (r, g, b) in enumerate(COLOURS):
            rows = [[r, g, b, 255] * 8 if (y // 2) % 2 else [r // 2, g // 2, b // 2, 255] * 8 for y in range(8)]
            write_png(os.path.join(bundle, "detail%d.png" % (i + 1)), 8, 8, rows)
        alpha = [[v for x in range(16) for v in (255 - x * 16, x * 16, y * 16, 255)] for y in range(16)]
        write_png(os.path.join(bundle, "alpha.png"), 16, 16, alpha)

    def tearDown(self):
        self.package.close()

    def test_a_terrain_from_a_data_table(self):
        result, shot, logs = self.package.run_frames(2)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("gx.Terrain:create: 5 detail maps given, the first 4 used", result.stdout)
        # Samples 27 to 227 over the default map height of 2: s / 255 x 2 - 1.
        self.assertEqual(logs[:3], ["created true", "size 33 33", "range -0.788 0.780"])
        self.assertTrue(logs[3].startswith("agree true "), logs[3])
        self.assertTrue(logs[4].startswith("normal true "), logs[4])
        normal = [float(v) for v in logs[4].split()[2:]]
        self.assertAlmostEqual(sum(v * v for v in normal), 1.0, places=2)
        self.assertEqual(logs[5:], [
            "table normal true true",
            "outside 0",
            "refused true",
            "bad mode invalid arguments in function 'lua_gx_3d_Terrain_create'",
            "bad call gx.Terrain:getHeight has wrong number of arguments: 4, was expecting 2 ",
        ])
        # The magenta fifth detail map is never drawn.
        assert_matches_golden(self, shot, os.path.join(GOLDENS, "terrain-table.png"), 3, 40)


if __name__ == "__main__":
    unittest.main()
