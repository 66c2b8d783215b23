#!/usr/bin/env python3
"""Script packages with edit boxes: typing into a one-line box and a multi-line one from the
command line, the events the script hears, and golden frames of the boxes at rest and while
one is edited (the native text control drawn over the scene)."""
import os
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_widget_scripts import framed
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui")

SETUP_LOGS = [
    "padding 1 2 3 4",
    "count false gxui.EditBox:registerScriptEditBoxHandler function of EditBox  has wrong number of arguments: "
    "0, was expecting 1\\n",
]


class EditBoxScripts(unittest.TestCase):
    def package(self):
        package = ScriptPackage("vostel-e2e-edit-box-", os.path.join(HERE, "edit_box_scripts", "Main.lua"))
        self.addCleanup(package.close)
        write_png(os.path.join(package.bundle, "box.png"), 32, 32,
                  framed(32, 32, 3, [90, 110, 170, 255], [30, 36, 60, 255]))
        return package

    def test_typing_into_a_one_line_box(self):
        result, _, logs = self.package().run_frames(
            8, args=["--tap", "2:480,80", "--type", "3:hello", "--key", "5:return"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, SETUP_LOGS + [
            "single began gxui.EditBox ",
            "single changed gxui.EditBox hello",
            "single ended gxui.EditBox hello",
            "single return gxui.EditBox hello",
        ], result.stdout)

    def test_a_multi_line_box_takes_returns_until_a_tap_outside(self):
        result, _, logs = self.package().run_frames(
            12, args=["--tap", "2:480,440", "--type", "3:ab", "--key", "4:return", "--type", "5:cd",
                      "--tap", "8:60,620"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, SETUP_LOGS + [
            "multi began gxui.EditBox ",
            "multi changed gxui.EditBox ab",
            "multi changed gxui.EditBox ab\\n",
            "multi changed gxui.EditBox ab\\ncd",
            "multi ended gxui.EditBox ab\\ncd",
            "multi return gxui.EditBox ab\\ncd",
        ], result.stdout)

    def test_a_secret_text_never_reaches_the_output(self):
        result, _, logs = self.package().run_frames(
            8, args=["--trace", "--tap", "2:480,260", "--type", "3:hunter2pass", "--key", "5:return"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertNotIn("hunter2pass", result.stdout)
        self.assertIn("secret ended gxui.EditBox 14", logs)

    def test_boxes_at_rest_and_while_editing(self):
        _, shot, _ = self.package().run_frames(3)
        assert_matches_golden(self, shot, os.path.join(GOLDENS, "edit-box-rest.png"), 3, 40)
        result, shot, _ = self.package().run_frames(6, args=["--tap", "2:480,80", "--type", "3:typed"])
        self.assertEqual(result.returncode, 0, result.stdout)
        assert_matches_golden(self, shot, os.path.join(GOLDENS, "edit-box-editing.png"), 3, 40)


if __name__ == "__main__":
    unittest.main()
