#!/usr/bin/env python3
"""A script package runs grid and tile effects in one sequence on a node grid, with ReuseGrid,
StopGrid and a tile fade reversed through "gx.GridAction:reverse"; headless runs of vostel
show it at fixed frame numbers, compared with golden frames."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "actions")
# Largest difference of one channel from the golden frame, and how many pixels may exceed it
# (edges of the distorted picture fall on a few pixels differently between rasterisers).
TOLERANCE = 3
OUTLIERS = 200


class GridActionScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-grid-", os.path.join(HERE, "grid_action_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_effects_in_a_sequence_show_their_frames(self):
        result, _, logs = self.package.run_frames(150, shots=(16, 46, 70, 100, 122))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frames in (16, 46, 70, 100, 122, 150):
            assert_matches_golden(self, self.package.shot(frames),
                                  os.path.join(GOLDEN, "grid-sequence-frame-%d.png" % frames), TOLERANCE, OUTLIERS)
        self.assertEqual(logs, [
            "waves amplitude 30 rate 0.8",
            "lens at 480 320 effect 0.7",
            "reversed gx.ReverseTime 0.50",
            "reverse with an argument: false gx.GridAction:reverse has wrong number of arguments: 1, was expecting 0 |",
            "effects done",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
