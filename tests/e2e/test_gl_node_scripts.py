#!/usr/bin/env python3
"""A script package draws with a GL node through the gl table (its own shaders, buffer and
attribute pointer), reads its triangle back inside the frame, and leaves GL state behind;
the sprite, translucent layer and draw node the engine draws after it match a golden."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting", "gl-node-frame.png")


def checker_rows(side=16, cell=4):
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            light = ((x // cell) + (y // cell)) % 2 == 0
            row += [255, 255, 255, 255] if light else [255, 128, 0, 255]
        rows.append(row)
    return rows


class GLNodeScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-glnode-", os.path.join(HERE, "gl_node_scripts", "Main.lua"))
        write_png(os.path.join(self.package.bundle, "checker.png"), 16, 16, checker_rows())

    def tearDown(self):
        self.package.close()

    def test_a_gl_node_draws_and_the_engine_draws_correctly_after_it(self):
        result, shot, logs = self.package.run_frames(5)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, ["linked 1 log []", "triangle pixel 255 0 0 255 error 0"], result.stdout)
        assert_matches_golden(self, shot, GOLDEN, 3, 20)


if __name__ == "__main__":
    unittest.main()
