#!/usr/bin/env python3
"""Script packages with the choice widgets: a gallery of check boxes, a radio group, sliders
and loading bars matched against a golden frame; and a check box, radio buttons and a slider
driven by taps and a drag from the command line, their listeners' arguments logged in order."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui", "choice-gallery.png")
CLEAR = [0, 0, 0, 0]


def image(width, height, pixel):
    return [[channel for x in range(width) for channel in pixel(x, y)] for y in range(height)]


def framed(width, height, border, frame, fill):
    def pixel(x, y):
        edge = x < border or y < border or x >= width - border or y >= height - border
        return frame if edge else fill
    return image(width, height, pixel)


def disc(size, inner, outer, colour, rim):
    def pixel(x, y):
        d = ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5
        return colour if d < inner else rim if d < outer else CLEAR
    return image(size, size, pixel)


def cross(size, width, colour):
    def pixel(x, y):
        return colour if abs(x - y) < width or abs(x + y - size + 1) < width else CLEAR
    return image(size, size, pixel)


GALLERY_LOGS = [
    "box 1 CheckBox false true",
    "box 2 CheckBox true true",
    "box 3 CheckBox false false",
    "box 4 CheckBox true false",
    "box 5 CheckBox true false",
    "group RadioButtonGroup 3 1",
    "slider Slider 0 100",
    "slider Slider 25 100",
    "slider Slider 100 100",
    "bar LoadingBar 40 0",
    "bar LoadingBar 40 1",
    "bar LoadingBar 40 0",
    "bar LoadingBar 40 1",
]

# The check box at (200, 500), the radio buttons at (400, 500) and (500, 500), and the
# slider's 200-point bar from x 380 to 580 at y 300 (window y 340).
INPUT_ARGS = ["--tap", "2:200,140", "--tap", "4:500,140", "--tap", "6:500,140", "--tap", "8:200,140",
              "--drag", "10:430,340,700,340"]


class ChoiceScripts(unittest.TestCase):
    def package(self, folder):
        package = ScriptPackage("vostel-e2e-choices-", os.path.join(HERE, folder, "Main.lua"))
        self.addCleanup(package.close)
        bundle = package.bundle
        files = {
            "box.png": (40, 40, framed(40, 40, 4, [40, 60, 150, 255], [230, 235, 245, 255])),
            "box_disabled.png": (40, 40, framed(40, 40, 4, [90, 90, 90, 255], [170, 170, 170, 255])),
            "cross.png": (40, 40, cross(40, 4, [220, 40, 40, 255])),
            "cross_disabled.png": (40, 40, cross(40, 4, [70, 70, 70, 255])),
            "ring.png": (40, 40, disc(40, 15, 19, [235, 235, 235, 255], [40, 60, 150, 255])),
            "dot.png": (40, 40, disc(40, 8, 9, [40, 170, 60, 255], [40, 170, 60, 255])),
            "bar.png": (200, 16, framed(200, 16, 3, [30, 30, 40, 255], [110, 110, 130, 255])),
            "progress.png": (200, 16, framed(200, 16, 3, [20, 90, 30, 255], [80, 210, 90, 255])),
            "ball.png": (30, 30, disc(30, 12, 14, [250, 200, 50, 255], [120, 80, 10, 255])),
            "fill.png": (200, 20, image(200, 20, lambda x, y: [60 + x * 9 // 10, 120, 250 - x * 9 // 10, 255])),
        }
        for name, (width, height, rows) in files.items():
            write_png(os.path.join(bundle, name), width, height, rows)
        return package

    def test_the_gallery_draws_every_choice_widget(self):
        result, shot, logs = self.package("choice_gallery").run_frames(3)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, GALLERY_LOGS, result.stdout)
        assert_matches_golden(self, shot, GOLDEN, 3, 40)

    def test_taps_and_a_drag_reach_the_listeners_in_order(self):
        result, _, logs = self.package("choice_input_scripts").run_frames(24, args=INPUT_ARGS)
        self.assertEqual(result.returncode, 0, result.stdout)
        counts = [line for line in logs if line.startswith("count ")]
        self.assertEqual(counts, [
            "count false 'addEventListener' function of %s has wrong number of arguments: 0, was expecting 1\\n"
            % name for name in ("CheckBox", "RadioButton", "RadioButtonGroup", "Slider")])
        events = [line for line in logs if not line.startswith("count ")]
        slider = [line for line in events if line.startswith("slider ")]
        self.assertEqual(events[:len(events) - len(slider)], [
            "box gxui.CheckBox 0 true",
            # The second button: its own selection, the first one's loss, then the group.
            "radio gxui.RadioButton radio2 0",
            "radio gxui.RadioButton radio1 1",
            "group gxui.RadioButton radio2 1 0",
            # Tapping the selected button again sends nothing.
            "box gxui.CheckBox 1 false",
        ], result.stdout)
        # Down at a quarter, moves up to past the end, then the lift: a change and the ball up.
        self.assertEqual(slider[0], "slider gxui.Slider 1 25")
        self.assertEqual(slider[-2:], ["slider gxui.Slider 0 100", "slider gxui.Slider 2 100"])
        moves = [int(line.split()[-1]) for line in slider[1:-2]]
        self.assertTrue(all(line.split()[2] == "0" for line in slider[1:-2]), slider)
        self.assertEqual(moves, sorted(moves), slider)
        self.assertEqual(moves[-1], 100, slider)


if __name__ == "__main__":
    unittest.main()
