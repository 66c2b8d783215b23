#!/usr/bin/env python3
"""A script package with a vertical scroll view of thirty coloured rows and a button on one
of them: a paced drag from the command line scrolls it, the release glides on along the
quintic ease-out until the bottom edge, the same in every run; the frames mid-glide (bar
shown) and after it (bar faded) match golden images; a tap on the button clicks it, a drag
that starts on it scrolls without a click."""
import os
import re
import unittest

from script_package import DT, SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN_DIR = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui")
# The finger goes down on the button before frame 10 and moves up 300 points in six moves,
# one a frame (3000 points per second), and lifts before frame 16.
DRAG = ["--drag", "10:480,500:480,200:6"]

START_Y = -1400.0  # the view shows the top of its 1800 points of content
RELEASE_Y = START_Y + 300
# The samples since the last wipe (every 0.1 s): four moves of 50 points and the release,
# 83 ms by the frame clock.
VELOCITY = 200 / 0.083
GLIDE_TIME = (VELOCITY / 5) ** 0.25
GLIDE = 0.7 * VELOCITY
# The script logs each frame before the view's step of that frame: the frame-f line shows
# the glide after f - 17 steps.
FIRST_GLIDE_FRAME = 17


def glide_y(frame):
    """Where the inner container is, by the formula, when frame `frame` logs it."""
    t = min((frame - FIRST_GLIDE_FRAME) * float(DT) / GLIDE_TIME, 1.0)
    return RELEASE_Y + GLIDE * (1 + (t - 1) ** 5)


def edge_frame():
    """The frame whose glide step would pass the bottom edge (y = 0)."""
    frame = FIRST_GLIDE_FRAME
    while glide_y(frame + 1) < 0:
        frame += 1
    return frame


class ScrollScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-scroll-", os.path.join(HERE, "scroll_scripts", "Main.lua"))
        self.addCleanup(self.package.close)

    def run_frames(self, frames, args):
        result, shot, logs = self.package.run_frames(frames, args=args)
        self.assertEqual(result.returncode, 0, result.stdout)
        return shot, logs

    def test_a_drag_glides_along_the_formula_to_the_edge(self):
        _, logs = self.run_frames(240, DRAG)
        _, again = self.run_frames(240, DRAG)
        self.assertEqual(logs, again)

        self.assertEqual(logs[0], "'addEventListener' function of ScrollView has wrong number of arguments: 0, "
                                  "was expecting 1\\n")
        self.assertNotIn("view update handler", logs, "the view's own step replaces a script update handler")
        events = [line for line in logs if re.match(r"\d+ [A-Z_]+ ", line)]
        self.assertEqual(events, ["10 DRAG_BEGAN gxui.ScrollView"]
                         + ["%d SCROLLING gxui.ScrollView" % f for f in range(10, 16)]
                         + ["16 DRAG_ENDED gxui.ScrollView",
                            "%d AUTO_SCROLL_FINISHED gxui.ScrollView" % edge_frame()])
        self.assertNotIn("click", logs, "a drag that starts on the button does not click it")

        positions = {int(line.split()[0]): float(line.split()[2]) for line in logs if " y " in line}
        self.assertEqual(positions[1], START_Y)
        for frame in (20, 30, 45, 60):
            self.assertAlmostEqual(positions[frame], glide_y(frame), delta=0.05, msg="frame %d" % frame)
        self.assertEqual(positions[120], 0.0)
        self.assertEqual(positions[239], 0.0)

    def test_frames_mid_glide_and_after_it_match_goldens(self):
        # The bar is shown while the content glides, and faded 0.2 s after it stopped.
        for frames, golden in ((30, "scroll-view-gliding.png"), (120, "scroll-view-after.png")):
            shot, _ = self.run_frames(frames, DRAG)
            assert_matches_golden(self, shot, os.path.join(GOLDEN_DIR, golden), 3, 40)

    def test_a_tap_on_the_button_clicks(self):
        _, logs = self.run_frames(20, ["--tap", "3:480,500"])
        self.assertIn("click", logs)
        self.assertFalse([line for line in logs if "SCROLLING" in line])


if __name__ == "__main__":
    unittest.main()
