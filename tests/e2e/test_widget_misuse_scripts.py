#!/usr/bin/env python3
"""A script package whose list listeners remove or empty their list in the middle of a tap and
of drags, whose text field listener removes the field when text comes in, which takes a scroll
view's inner container, a text field's renderer and a tile layer's tile sprites away and then
uses them, and which hands the widget bindings nil; under vostel --headless the run goes on to
its last frame, prints what each step did and the errors the bad calls raise, and no sanitizer
speaks."""
import os
import shutil
import unittest

from script_package import ScriptPackage, assert_ran_clean, SOURCE_DIR

HERE = os.path.dirname(os.path.abspath(__file__))
MAPS = os.path.join(SOURCE_DIR, "tests", "data", "tilemaps")

# Window pixels, origin top left, over the 960 x 640 scene: the lists span window y 100 to
# 300, their first item y 100 to 150. The first list's item 0 is tapped; the second list is
# dragged up on an item, the third on the list itself; the text field (window y 510 to 590)
# is tapped, which gives it the keyboard, and typed into.
ARGS = ["--tap", "5:140,125",
        "--drag", "10:400,250:400,150:8",
        "--drag", "30:660,250:660,150:8",
        "--tap", "50:480,540", "--type", "60:hello"]

EXPECTED = [
    "tiles true true",
    "gxui.ListView:pushBackCustomItem: argument 1 ('item') is nil or a freed object; a gxui.Widget is needed, got nil (Main:120)",
    "gxui.RichText:pushBackElement: argument 1 ('element') is nil or a freed object; "
    "a gxui.RichElement is needed, got nil (Main:121)",
    "gxui.PageView:addPage: argument 1 ('page') is nil or a freed object; a gxui.Layout is needed, got nil (Main:122)",
    "item nil nil",
    # The script counts frames in its update, so a touch before frame f shows as f - 1.
    "4 select 0 removes the list",
    "10 scrolling 10 items, removes them all",
    "30 parts 400 still 2",
    "30 scrolling, removes the list",
    "49 field event 0",
    "59 field event 2",
    "59 text hello removes the field",
    "110 lists true 0 true",
]


class WidgetMisuseScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-widget-misuse-",
                                     os.path.join(HERE, "widget_misuse_scripts", "Main.lua"))
        self.addCleanup(self.package.close)
        for name in ("ortho.tmx", "tiles.tsx", "tiles.png"):
            shutil.copy(os.path.join(MAPS, name), self.package.bundle)

    def test_the_run_goes_on_and_reports_each_step(self):
        result, _, logs = self.package.run_frames(120, args=ARGS)
        assert_ran_clean(self, result)
        self.assertEqual(logs, EXPECTED, result.stdout[-4000:])


if __name__ == "__main__":
    unittest.main()
