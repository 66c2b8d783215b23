#!/usr/bin/env python3
"""A script package builds a sky box, billboards of both modes and a streak behind a head on
a helix under an orbiting perspective camera; frames at fixed steps match goldens."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting")
FACES = {"px": (200, 60, 60), "nx": (60, 200, 60), "py": (90, 140, 230), "ny": (90, 70, 40),
         "pz": (60, 200, 200), "nz": (200, 60, 200)}


def face(colour):
    """16 x 16 in one colour with a lighter cross, so a turn shows."""
    r, g, b = colour
    return [[v for x in range(16) for v in ((255, 255, 255, 255) if x in (7, 8) or y in (7, 8) else (r, g, b, 255))]
            for y in range(16)]


class Scene3DScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-scene3d-", os.path.join(HERE, "scene3d_scripts", "Main.lua"))
        bundle = self.package.bundle
        for name, colour in FACES.items():
            write_png(os.path.join(bundle, name + ".png"), 16, 16, face(colour))
        mark = [[v for x in range(32) for v in ((255, 255, 255, 255) if (x // 8 + y // 8) % 2 else (240, 80, 40, 255))]
                for y in range(32)]
        write_png(os.path.join(bundle, "mark.png"), 32, 32, mark)

    def tearDown(self):
        self.package.close()

    def test_sky_billboards_and_streak_under_an_orbiting_camera(self):
        result, _, logs = self.package.run_frames(41, shots=(11,))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frame in (10, 40):
            assert_matches_golden(self, self.package.shot(frame + 1), os.path.join(GOLDENS, "scene3d-%d.png" % frame),
                                  3, 40)
        self.assertEqual(logs, ["sky true", "modes 0 1", "refused true", "material true 1", "no material true"])


if __name__ == "__main__":
    unittest.main()
