#!/usr/bin/env python3
"""A script package shows an arm of eight bones (tests/support/model_writer.py, independent
of the engine's model reader) through a perspective camera: "gx.Animate3D" plays its sweep,
cross-fades into its wave and later into the wave played backwards. Golden frames show the
poses; each key-frame notification is read through its custom event, in order."""
import os
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting")


class Animate3DScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-animate3d-", os.path.join(HERE, "animate3d_scripts", "Main.lua"))
        for name, data in model_writer.arm_model():
            with open(os.path.join(self.package.bundle, name), "wb") as f:
                f.write(data)

    def tearDown(self):
        self.package.close()

    def test_poses_and_notifications_through_cross_fades(self):
        # Frame 20: the sweep rising, the shoulder still turned down; 60: the wave with the
        # shoulder raised; 120: the wave played backwards, a fifth of the way from its start.
        result, _, logs = self.package.run_frames(120, shots=(20, 60))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frame in (20, 60, 120):
            assert_matches_golden(self, self.package.shot(frame), os.path.join(GOLDENS, "animate3d-%d.png" % frame),
                                  3, 40)
        self.assertIn('no animation "jump"', result.stdout)
        self.assertEqual(logs, [
            "missing nil",
            "durations 2 1",
            "frame 0 sweep-0 true",
            "frame 10 sweep-10 true",
            "cross-fade 0.10000000149012",
            "frame 22 sweep-22 true",
            "frame 5 wave-5 true",
            "frame 15 wave-15 true",
            "frame 25 back-25 true",
            "frame 15 back-15 true",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
