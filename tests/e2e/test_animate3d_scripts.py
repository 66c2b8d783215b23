#!/usr/bin/env python3
"""A script package plays a model's animation through "gx.Animate3D", reads each key-frame
notification through its custom event, and cross-fades into a second animation played
backwards; the model comes from the independent model writer (tests/support/model_writer.py)."""
import os
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class Animate3DScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-animate3d-", os.path.join(HERE, "animate3d_scripts", "Main.lua"))
        with open(os.path.join(self.package.bundle, "model.c3t"), "wb") as f:
            f.write(model_writer.json_model("0.6"))

    def tearDown(self):
        self.package.close()

    def test_notifications_come_in_frame_order_through_a_cross_fade(self):
        # "walk" fades out and stops within 0.1 s of the switch, before its frame 45.
        result, _, logs = self.package.run_frames(120)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn('no animation "jump"', result.stdout)
        self.assertEqual(logs, [
            "missing nil",
            "walk 2",
            "frame 0 walk-0 true",
            "frame 15 walk-15 true",
            "frame 30 walk-30 true",
            "cross-fade 0.10000000149012",
            "frame 20 run-20 true",
            "frame 5 run-5 true",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
