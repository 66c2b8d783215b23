#!/usr/bin/env python3
"""A script package builds "gx.OBB" values and logs containment, overlap and corners, adds the
four kinds of light to its scene, and gives the default camera a colour brush or a sky-box
brush behind a translucent layer; both frames match goldens."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting")

FACES = {"px": (255, 0, 0), "nx": (0, 255, 0), "py": (0, 0, 255), "ny": (255, 255, 0), "pz": (0, 255, 255)}

OBB_LOGS = [
    # set leaves the extent vectors of the zero box: every corner is the centre.
    "stale corner 0,0,0",
    "fitted 0,0,0 1,0,0 1,2,3",
    "contains true false",
    "touching true",
    "apart false",
    "corners 10 -1,2,3 -1,-2,-3 7,8,9",
    "short table 8",
    "empty table false Table's len equal 0",
    "reset true 0,0,0",
    "not a box invalid arguments in function 'lua_gx_3d_OBB_intersects': gx.OBB:intersects got (table) (Main:43)",
]


def back_face():
    """8 x 8 quadrants, top row first: red, green / blue, white."""
    rows = []
    for y in range(8):
        row = []
        for x in range(8):
            if y < 4:
                row += [255, 0, 0, 255] if x < 4 else [0, 255, 0, 255]
            else:
                row += [0, 0, 255, 255] if x < 4 else [255, 255, 255, 255]
        rows.append(row)
    return rows


class Scripts3D(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-3d-", os.path.join(HERE, "scripts_3d", "Main.lua"))
        for name, (r, g, b) in FACES.items():
            write_png(os.path.join(self.package.bundle, name + ".png"), 8, 8, [[r, g, b, 255] * 8] * 8)
        write_png(os.path.join(self.package.bundle, "nz.png"), 8, 8, back_face())

    def tearDown(self):
        self.package.close()

    def run_with(self, brush):
        with open(os.path.join(self.package.bundle, "brush.txt"), "w") as f:
            f.write(brush)
        result, shot, logs = self.package.run_frames(3)
        self.assertEqual(result.returncode, 0, result.stdout)
        return shot, logs

    def test_boxes_lights_and_a_colour_brush(self):
        shot, logs = self.run_with("color")
        self.assertEqual(logs, OBB_LOGS + ["lights 0 1 2 3 0.000,-90.000,0.000 0.8660254", "brush 2 true"])
        assert_matches_golden(self, shot, os.path.join(GOLDENS, "3d-color-brush.png"), 3, 20)

    def test_a_sky_box_brush(self):
        shot, logs = self.run_with("skybox")
        self.assertEqual(logs[-1], "brush 3 true")
        assert_matches_golden(self, shot, os.path.join(GOLDENS, "3d-skybox-brush.png"), 3, 20)


if __name__ == "__main__":
    unittest.main()
