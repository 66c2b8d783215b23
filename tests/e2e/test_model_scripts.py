#!/usr/bin/env python3
"""A script package makes model sprites: one at once, lit, whose box it logs before and after
a move; one through createAsync of the cached model; an OBJ through createAsync on the worker;
and reads the box of a removed sprite as a dead object. The frame matches a golden."""
import os
import subprocess
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting")

LOGS = [
    "cube 1 cube",
    # The generated cube spans -1 .. 1, scaled 80 about (300, 320, 0).
    "box 220.00,240.00,-80.00 380.00,400.00,80.00",
    # The kept value is the sprite's own box: it shows the move too.
    "moved 180.00,240.00,-80.00 340.00,400.00,80.00 true",
    "blend 1 771",
    "count gx.Sprite3D:getAABB has wrong number of arguments: 1, was expecting 0 ",
    "cached false 1",
    "dead invalid 'self' in function 'lua_gx_3d_get_AABB_min'",
]


class ModelScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-sprite3d-", os.path.join(HERE, "model_scripts", "Main.lua"))
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE_DIR, "tests", "support", "model_writer.py"),
                        "--sprites", self.package.bundle], check=True)

    def tearDown(self):
        self.package.close()

    def test_model_sprites_from_a_script(self):
        result, shot, logs = self.package.run_frames(12)
        self.assertEqual(result.returncode, 0, result.stdout)
        ordered = [line for line in logs if not line.startswith(("async", "absent"))]
        self.assertEqual(ordered, LOGS, result.stdout)
        # The worker's answers come on some later frame, each once.
        self.assertEqual(sorted(set(logs) - set(ordered)), ["absent 0", "async 2 2"], result.stdout)
        assert_matches_golden(self, shot, os.path.join(GOLDENS, "model-sprites.png"), 3, 40)


if __name__ == "__main__":
    unittest.main()
