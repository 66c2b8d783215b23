#!/usr/bin/env python3
"""A script package with a tab control and control buttons: taps on the tab headers and a
tap and a drag on a button, from the command line, log the tab-changed callback and the
button's script handlers in order; frames of the four dock places, each with a normal, a
highlighted and a disabled button, match golden images."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN_DIR = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui")
CLEAR = [0, 0, 0, 0]


def image(width, height, pixel):
    return [[channel for x in range(width) for channel in pixel(x, y)] for y in range(height)]


def framed(width, height, border, frame, fill):
    def pixel(x, y):
        edge = x < border or y < border or x >= width - border or y >= height - border
        return frame if edge else fill
    return image(width, height, pixel)


def band(width, height, thickness, colour):
    """Clear with a band along the bottom edge."""
    return image(width, height, lambda x, y: colour if y >= height - thickness else CLEAR)


# Window points (origin top left). With the headers on top, header 1 spans x 130..210 and
# header 2 x 210..290, both y 200..230; the first button spans x 540..760, y 130..190, and
# the disabled one y 370..430.
INPUT_ARGS = ["--tap", "2:250,215", "--tap", "4:250,215", "--tap", "6:170,215", "--tap", "8:650,160",
              "--drag", "10:650,160:900,160:4", "--tap", "18:650,400"]

# Each line carries the script's frame count, one behind the frame a touch came before.
EXPECTED = [
    # The first tab inserted is selected at once.
    "0 tab 0 0",
    "headers 3 Tab 2 1 gxui.TabHeader gxui.Layout",
    "button gx.ControlButton Press Lit Off 4 true 1.10",
    # Touching the selected header again says nothing.
    "2 tab 2 0",
    "6 tab 1 0",
    # The tap: down and up a frame apart.
    "7 control PRESSED 1 gx.ControlButton 1.00",
    "8 control RELEASED_INSIDE 32 gx.ControlButton 1.00",
    # The drag: the first move stays inside, the second leaves; the zoom on its way back
    # shows in the scale. The tap on the disabled button gives nothing.
    "9 control PRESSED 1 gx.ControlButton 1.00",
    "10 control DRAGGED_INSIDE 2 gx.ControlButton 1.00",
    "11 control DRAGGED_OUT 16 gx.ControlButton 1.03",
    "12 control DRAGGED_OUTSIDE 4 gx.ControlButton 1.03",
    "13 control DRAGGED_OUTSIDE 4 gx.ControlButton 1.02",
    "14 control RELEASED_OUTSIDE 64 gx.ControlButton 1.01",
]


class TabScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-tabs-", os.path.join(HERE, "tab_scripts", "Main.lua"))
        self.addCleanup(self.package.close)
        files = {
            "header.png": (80, 30, framed(80, 30, 2, [90, 90, 110, 255], [225, 225, 235, 255])),
            "header_mark.png": (80, 30, band(80, 30, 5, [240, 150, 30, 255])),
            "button_normal.png": (60, 30, framed(60, 30, 3, [20, 40, 110, 255], [50, 90, 200, 255])),
            "button_highlighted.png": (60, 30, framed(60, 30, 3, [110, 60, 10, 255], [220, 130, 30, 255])),
            "button_disabled.png": (60, 30, framed(60, 30, 3, [70, 70, 70, 255], [120, 120, 120, 255])),
        }
        for name, (width, height, rows) in files.items():
            write_png(os.path.join(self.package.bundle, name), width, height, rows)

    def test_taps_and_a_drag_reach_the_callback_and_the_handlers_in_order(self):
        result, _, logs = self.package.run_frames(24, args=INPUT_ARGS)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, EXPECTED, result.stdout)

    def test_each_dock_place_and_the_button_states_match_goldens(self):
        for dock, name in enumerate(("top", "left", "bottom", "right")):
            result, shot, _ = self.package.run_frames(4, env={"TAB_DOCK": str(dock)})
            self.assertEqual(result.returncode, 0, result.stdout)
            assert_matches_golden(self, shot, os.path.join(GOLDEN_DIR, "tab-control-%s.png" % name), 3, 40)


if __name__ == "__main__":
    unittest.main()
