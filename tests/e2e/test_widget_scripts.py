#!/usr/bin/env python3
"""Script packages with the widgets: a gallery of buttons (normal, pressed, disabled; with
TrueType, bitmap-font and system titles), texts with effects, a character-map and a
bitmap-font text, image views and text fields, matched against a golden frame; and a text
field and a button driven by taps, typed text and keys from the command line."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui", "widget-gallery.png")


def framed(width, height, border, frame, fill):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = x < border or y < border or x >= width - border or y >= height - border
            row += frame if edge else fill
        rows.append(row)
    return rows


# Ten 12 x 16 cells: each digit a bar of its own height and colour.
def digit_cells():
    colours = [[240, 80, 80, 255], [240, 160, 60, 255], [230, 230, 70, 255], [120, 220, 80, 255],
               [60, 200, 200, 255], [70, 120, 240, 255], [160, 90, 230, 255], [230, 90, 200, 255],
               [200, 200, 200, 255], [250, 250, 250, 255]]
    rows = []
    for y in range(16):
        row = []
        for digit in range(10):
            for x in range(12):
                filled = 2 <= x < 10 and y >= 14 - digit
                row += colours[digit] if filled else [0, 0, 0, 0]
        rows.append(row)
    return rows


# A bitmap font of three 16 x 16 letters: A a ring, B two bars, C an open square.
def block_glyphs():
    def a(x, y):
        return x < 3 or x >= 13 or y < 3 or y >= 13

    def b(x, y):
        return 3 <= y < 7 or 9 <= y < 13

    def c(x, y):
        return x < 3 or y < 3 or y >= 13

    rows = []
    for y in range(16):
        row = []
        for shape in (a, b, c):
            for x in range(16):
                row += [255, 255, 255, 255] if shape(x, y) else [0, 0, 0, 0]
        rows.append(row)
    return rows


BLOCKS_FNT = """info face="Blocks" size=16 bold=0 padding=0,0,0,0 spacing=1,1
common lineHeight=18 base=16 scaleW=48 scaleH=16 pages=1
page id=0 file="blocks.png"
chars count=3
char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=1 xadvance=18 page=0 chnl=15
char id=66 x=16 y=0 width=16 height=16 xoffset=0 yoffset=1 xadvance=18 page=0 chnl=15
char id=67 x=32 y=0 width=16 height=16 xoffset=0 yoffset=1 xadvance=18 page=0 chnl=15
"""

GALLERY_LOGS = [
    "button 1 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 22 Button",
    "button 2 blocks.fnt 22 Button",
    "button 3 DejaVu Sans 22 Button",
    "text 1 Label 1 false",
    "text 2 Label 0 true",
    "text 3 Label 3 false",
    "atlas 10 120 bitmap CAB",
    "image 64 32 220",
    "password secret 6",
]

INPUT_LOGS = [
    "count false 'addEventListener' function of TextField has wrong number of arguments: 0, was expecting 1\\n",
    "field gxui.TextField attached ",
    "field gxui.TextField inserted h\u00e9llo",
    "field gxui.TextField deleted h\u00e9ll",
    "field gxui.TextField detached h\u00e9ll",
    # The tap on the button: its phases and the click; the tap beside it reaches nothing.
    "button gxui.Button 0",
    "button gxui.Button 2",
    "click",
]


class WidgetScripts(unittest.TestCase):
    def package(self, folder):
        package = ScriptPackage("vostel-e2e-widgets-", os.path.join(HERE, folder, "Main.lua"))
        self.addCleanup(package.close)
        bundle = package.bundle
        write_png(os.path.join(bundle, "button_normal.png"), 60, 30,
                  framed(60, 30, 4, [30, 50, 140, 255], [90, 130, 230, 255]))
        write_png(os.path.join(bundle, "button_pressed.png"), 60, 30,
                  framed(60, 30, 4, [140, 70, 20, 255], [250, 170, 70, 255]))
        write_png(os.path.join(bundle, "bordered.png"), 64, 32,
                  framed(64, 32, 8, [20, 40, 160, 255], [250, 220, 120, 255]))
        write_png(os.path.join(bundle, "digits.png"), 120, 16, digit_cells())
        write_png(os.path.join(bundle, "blocks.png"), 48, 16, block_glyphs())
        with open(os.path.join(bundle, "blocks.fnt"), "w") as f:
            f.write(BLOCKS_FNT)
        return package

    def test_the_gallery_draws_every_widget(self):
        result, shot, logs = self.package("widget_gallery").run_frames(3)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, GALLERY_LOGS, result.stdout)
        assert_matches_golden(self, shot, GOLDEN, 3, 40)

    def test_typing_into_a_field_and_tapping_a_button(self):
        result, _, logs = self.package("text_input_scripts").run_frames(
            16, args=["--tap", "2:480,200", "--type", "4:h\u00e9llo", "--key", "6:backspace", "--key", "8:return",
                      "--tap", "10:480,440", "--tap", "13:800,440"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, INPUT_LOGS, result.stdout)

    def test_a_password_never_reaches_the_output(self):
        package = self.package("text_input_scripts")
        result, _, logs = package.run_frames(
            10, env={"VOSTEL_E2E_PASSWORD": "1"},
            args=["--trace", "--tap", "2:480,200", "--type", "4:hunter2pass", "--key", "6:return"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertNotIn("hunter2pass", result.stdout)
        self.assertIn("field gxui.TextField inserted 11", logs)


if __name__ == "__main__":
    unittest.main()
