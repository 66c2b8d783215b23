#!/usr/bin/env python3
"""A script package with a vertical list of fifty 80-point text items that snap to the view's
centre, beside a page view of three 300-point pages: a slow drag on the list ends with the
nearest item gliding to the centre over one second, a tap selects an item, and two drags on
the page view turn to the second and third page; the frames after the snap and on the third
page match golden images."""
import os
import re
import unittest

from script_package import ScriptPackage, SOURCE_DIR, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN_DIR = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui")
# The list (window x 40 to 440, y 40 to 600) is dragged up 150 points in ten moves from item 4
# and held 20 frames before the release, so no inertia follows; item 3 is tapped; each page
# drag moves 200 points left in eight moves, beyond the half page.
ARGS = ["--drag", "10:240,400:240,250:10:20", "--tap", "120:240,180",
        "--drag", "150:770,320:570,320:8", "--drag", "200:770,320:570,320:8"]

TOP_Y = 560 - 50 * 80
# After the drag item k's centre lies at TOP_Y + 150 + 4000 - 40 - 80 k in the view: item 5's
# (270) is the nearest to the centre (280), and the snap moves it there.
SNAPPED_Y = TOP_Y + 150 + 10


class ListPageScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-list-page-", os.path.join(HERE, "list_page_scripts", "Main.lua"))
        self.addCleanup(self.package.close)

    def run_frames(self, frames, shots=()):
        result, shot, logs = self.package.run_frames(frames, args=ARGS, shots=shots)
        self.assertEqual(result.returncode, 0, result.stdout)
        return shot, logs

    def test_item_scroll_and_page_events(self):
        _, logs = self.run_frames(240)
        _, again = self.run_frames(240)
        self.assertEqual(logs, again)

        self.assertEqual(logs[:3], [
            "'addScrollViewEventListener' function of ListView has wrong number of arguments: 0, was expecting 1\\n",
            "'addEventListener' function of ListView has wrong number of arguments: 2, was expecting 1\\n",
            "'addEventListener' function of PageView has wrong number of arguments: 0, was expecting 1\\n"])
        events = [line for line in logs if re.match(r"\d+ [A-Z_]+ ", line) and "SCROLLING" not in line]
        # The script counts frames in its update, so a touch before frame f shows as f - 1.
        self.assertEqual(events, [
            # The drag starts on item 4: its selection starts, and ends nowhere once it scrolls.
            "9 ITEM_SELECT_STARTED 4 gxui.ListView",
            "10 DRAG_BEGAN gxui.ListView",
            "40 DRAG_ENDED gxui.ListView",
            "98 AUTO_SCROLL_FINISHED gxui.ListView",
            "119 ITEM_SELECT_STARTED 3 gxui.ListView",
            "120 ITEM_SELECT_ENDED 3 gxui.ListView",
            # Released before frame 158 (and 208): twelve steps of 1/60 s make the 0.2 s turn.
            "170 TURNING 0 1 gxui.PageView",
            # The tap's release snaps again, to where the list already is, over one second.
            "178 AUTO_SCROLL_FINISHED gxui.ListView",
            "220 TURNING 0 2 gxui.PageView",
        ])
        scrolling = [int(line.split()[0]) for line in logs if " SCROLLING " in line]
        self.assertTrue(scrolling)
        self.assertTrue(all(10 <= f < 40 for f in scrolling), scrolling)

        positions = {int(line.split()[0]): line.split()[1:] for line in logs if " y " in line}
        self.assertEqual(positions[1], ["y", "%.3f" % TOP_Y, "centre", "3", "page", "0"])
        self.assertEqual(positions[115], ["y", "%.3f" % SNAPPED_Y, "centre", "5", "page", "0"])
        self.assertEqual(positions[239], ["y", "%.3f" % SNAPPED_Y, "centre", "5", "page", "2"])

    def test_frames_after_the_snap_and_on_the_third_page_match_goldens(self):
        self.run_frames(240, shots=(115,))
        for frames, golden in ((115, "list-view-snapped.png"), (240, "page-view-third-page.png")):
            assert_matches_golden(self, self.package.shot(frames), os.path.join(GOLDEN_DIR, golden), 3, 40)


if __name__ == "__main__":
    unittest.main()
