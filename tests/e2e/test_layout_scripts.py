#!/usr/bin/env python3
"""A script package draws nine-slice sprites (sliced, one quad and grey), layouts with solid,
gradient and nine-slice image backgrounds, a scissor-clipped layout inside a stencil-clipped
one, and an HBox, a VBox and a RelativeBox of coloured layouts with margins; the frame
matches a golden and the positions the managers gave are logged."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui", "layouts-frame.png")

EXPECTED = [
    "insets 30 10 30 10",
    # The horizontal box: margins left 10 and right 5, the third centred vertically.
    "hbox 1 10 80",
    "hbox 2 65 80",
    "hbox 3 120 40",
    # The vertical box: centred anchors, gravities 0, 0, 6 and 3.
    "vbox 1 25 290",
    "vbox 2 25 270",
    "vbox 3 100 250",
    "vbox 4 175 230",
    "relative a 10 160",
    "relative b 10 140",
    "relative c 125 75",
    "relative d 260 10",
    "clone gxui.Layout Layout 2",
    "substring true",
]


def bordered_rows(width=90, height=30, border=3):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            frame = x < border or y < border or x >= width - border or y >= height - border
            row += [20, 40, 160, 255] if frame else [250, 220, 120, 255]
        rows.append(row)
    return rows


class LayoutScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-layout-", os.path.join(HERE, "layout_scripts", "Main.lua"))
        write_png(os.path.join(self.package.bundle, "bordered.png"), 90, 30, bordered_rows())

    def tearDown(self):
        self.package.close()

    def test_layouts_draw_and_place_their_children(self):
        result, shot, logs = self.package.run_frames(3)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, EXPECTED, result.stdout)
        assert_matches_golden(self, shot, GOLDEN, 3, 20)


if __name__ == "__main__":
    unittest.main()
