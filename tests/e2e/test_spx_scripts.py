#!/usr/bin/env python3
"""A script package creates SPX sprites through kel.SPX_DataCache:createSprite from files the
test writes (tests/support/spx_writer.py --sprites), registers the six handlers, selects
actions and logs the handler calls; taps and a drag reach one sprite. The handler operations'
error texts are compared as one table, and the last frame with a golden image."""
import os
import subprocess
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(SOURCE_DIR, "tests", "support", "spx_writer.py")
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "spx", "script-sprites.png")
TOLERANCE = 3

COUNT = "kel.SPX_Sprite:%s has wrong number of arguments: %d, was expecting %d \\n"
ERRORS = [
    COUNT % ("addFrameEventHandler", 2, 3),
    "'addClickEventHandler' function of SPX_Sprite has wrong number of arguments: 0, was expecting 1\\n",
    COUNT % ("addLoadedDataEventHandler", 2, 1),
    COUNT % ("addLoadedImageEventHandler", 0, 1),
    COUNT % ("addEachFrameEventHandler", 3, 1),
    COUNT % ("addTouchEventHandler", 2, 1),
    "invalid 'self' in function 'lua_kel_spx_SPX_Sprite_addFrameEventHandler'",
    "invalid 'self' in function 'lua_kel_spx_SPX_Sprite_addClickEventHandler'\\n",
    "invalid 'self' in function 'lua_kel_spx_SPX_Sprite_addLoadedDataEventHandler'.",
    "invalid 'self' in function 'lua_kel_spx_SPX_Sprite_addLoadedImageEventHandler'.",
    "invalid 'self' in function 'lua_kel_spx_SPX_Sprite_addEachFrameEventHandler'.",
    "invalid 'self' in function 'lua_kel_spx_SPX_Sprite_addTouchEventHandler'.",
]


class SpxScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-spx-", os.path.join(HERE, "spx_scripts", "Main.lua"))
        subprocess.run([sys.executable, WRITER, "--sprites", self.package.bundle], check=True)

    def tearDown(self):
        self.package.close()

    def test_sprites_report_frames_loads_and_touches_to_scripts(self):
        # The target's left column is at window x 96..144, y 444..540.
        result, shot, logs = self.package.run_frames(
            40, args=["--tap", "4:120,490", "--tap", "6:170,490", "--drag", "8:120,490,170,490"])
        self.assertEqual(result.returncode, 0, result.stdout)
        errors = [line[len("error "):] for line in logs if line.startswith("error ")]
        self.assertEqual(errors, ERRORS)
        rest = [line for line in logs if not line.startswith("error ")]
        self.assertEqual(rest, [
            "walker SPX_Sprite hero.spx walk 3",
            "frame node SPX_FrameNode 3",
            "key point 2 -30",
            # The second visit after showing.
            "loaded data hero.spx",
            "loaded image SPX_Sprite",
            "first change 0",
            "touch began 120 150",
            # Frame 2 left: its handler, then the action's end, then any action's end.
            "frame SPX_Sprite walk 2",
            "walk ended walk 2",
            "any ended walk 2 1",
            # The later click function replaced the first.
            "click SPX_Sprite",
            "touch ended 120 150",
            "frame SPX_Sprite walk 2",
            "walk ended walk 2",
            "any ended walk 2 2",
            # The tap on the right column hit nothing; the drag ends outside: neither
            # "ended" nor a click.
            "touch began 120 150",
        ] + ["touch moved %d 150" % x for x in (126, 133, 139, 145, 151, 158, 164, 170)], result.stdout)
        assert_matches_golden(self, shot, GOLDEN, TOLERANCE)


if __name__ == "__main__":
    unittest.main()
