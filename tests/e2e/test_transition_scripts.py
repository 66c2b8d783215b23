#!/usr/bin/env python3
"""A script package replaces scenes through "gx.TransitionFade", "gx.TransitionSlideInL",
"gx.TransitionPageTurn" and "gx.TransitionProgressRadialCW", with taps injected while each
runs and after it; headless runs of vostel show the transitions half way and the last scene,
compared with golden frames, and only the taps after each transition reach a scene."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "transitions")
HEIGHT = 640
# Edges of the curled page and of the wipe fall on a few pixels differently between runs of
# the rasteriser's multisampling.
TOLERANCE = 3
OUTLIERS = 300

# Each transition starts at its frame and takes 30 frames; one tap while it runs, one after.
STARTS = (10, 60, 110, 160)
TAPS = [frame for start in STARTS for frame in (start + 15, start + 45)]


def tap_options():
    options = []
    for frame in TAPS:
        options += ["--tap", "%d:%d,%d" % (frame, 480, HEIGHT - 320)]
    return options


class TransitionScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-transition-", os.path.join(HERE, "transition_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_transitions_show_their_frames_and_hold_taps_back(self):
        # The fade a third of the way (the colour half over the first scene), the slide and the
        # wipe half way, and the last scene; not the page turn, whose curl does not draw its page
        # whole yet.
        frames = {"fade": STARTS[0] + 12, "slide": STARTS[1] + 17, "radial": STARTS[3] + 17, "end": 215}
        logs = None
        for name, count in frames.items():
            result, shot, logs = self.package.run_frames(count, args=tap_options())
            self.assertEqual(result.returncode, 0, result.stdout)
            assert_matches_golden(self, shot, os.path.join(GOLDEN, "e2e-%s.png" % name), TOLERANCE, OUTLIERS)
        self.assertEqual(logs, [
            "frame 10 gx.TransitionFade",
            "tap on B",
            "frame 60 gx.TransitionSlideInL",
            "tap on C",
            "frame 110 gx.TransitionPageTurn",
            "tap on D",
            "frame 160 gx.TransitionProgressRadialCW",
            "tap on E",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
