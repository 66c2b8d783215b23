#!/usr/bin/env python3
"""A script package orbits a perspective camera of flag 2 around coloured quads at several
depths, under a label that the default camera draws: frames 0, 30 and 60 match goldens, and
it logs projections, box, ray and matrix answers, a screen capture's answer and error texts."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting")

LOGS = [
    'window 960 640',
    # The camera at (0, 0, 500) looking at the origin.
    'project 480.00,320.00',
    'projectGL flips y 640.00',
    'unproject near 0.00,0.00,499.00',
    'unproject far 0.00,0.00,-1499.90',
    'depth 500.00',
    'box -1.00,-2.00,-3.00 1.00,2.00,3.00 0.00,0.00,0.00 false',
    'contains true false',
    'corners 8 -1.00,2.00,3.00 -1.00,-2.00,-3.00',
    'moved 9.00,-2.00,-3.00 11.00,2.00,3.00',
    'visible true false',
    'empty true true',
    'grown -1.00,0.00,3.00 1.00,2.00,5.00 false',
    'field -5.00,-5.00,-5.00',
    'ray 1.00,0.00,0.00 true 9.00',
    'miss false 0',
    'ray moved -30.00,15.00,0.00 1.00,0.00,0.00',
    "not a box invalid arguments in function 'lua_gx_3d_Ray_intersects': gx.Ray:intersects got (table) (Main:19)",
    'multiply 1,0,0,0,0,1,0,0,0,0,1,0,1,2,0,1',
    # Only the rotation was asked for: a quarter turn about z.
    'decompose nil nil 0.7071,0.7071',
    # A matrix of 15 numbers gives no result.
    'short matrix 0',
    'cross 0.00,0.00,1.00',
    'transform 2.00,3.00,1.00',
    "dead invalid 'cobj' in function 'lua_gx_Camera_unproject': gx.Camera:unproject called on a freed gx.Camera, "
    "which is gone (Main:117)",
    'count gx.Camera:unproject has wrong number of arguments: 2, was expecting 3 ',
    'captured true capture.png',
]


class CameraScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-camera-", os.path.join(HERE, "camera_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_an_orbiting_camera_and_the_script_answers(self):
        result, _, logs = self.package.run_frames(61, shots=(1, 31))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frame in (0, 30, 60):
            assert_matches_golden(self, self.package.shot(frame + 1),
                                  os.path.join(GOLDENS, "camera-orbit-%d.png" % frame), 3, 40)
        self.assertEqual(logs, LOGS)


if __name__ == "__main__":
    unittest.main()
