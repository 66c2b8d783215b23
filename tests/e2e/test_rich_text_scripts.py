#!/usr/bin/env python3
"""Rich texts from markup under vostel --headless: a chat log with bold, italic, underline,
strikethrough, colours, outline, shadow, glow, an inline image and a link, wrapped per word;
centred lines; a text wrapped per character on the right. A tap on the link reaches the
script's handler; the frame is compared with a golden image."""
import os
import shutil
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui", "rich-text.png")
TOLERANCE = 3


class RichTextScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-rich-text-", os.path.join(HERE, "rich_text_scripts", "Main.lua"))
        shutil.copy(os.path.join(SOURCE_DIR, "tests", "data", "sprites", "sheet.png"), self.package.bundle)

    def tearDown(self):
        self.package.close()

    def test_markup_is_drawn_and_its_link_answers(self):
        result, shot, logs = self.package.run_frames(8, args=["--tap", "6:%d,%d" % LINK])
        self.assertEqual(result.returncode, 0, result.stdout)
        assert_matches_golden(self, shot, GOLDEN, TOLERANCE, outliers=20)
        self.assertEqual(logs, ["size 420 112 20", "size 300 83 20", "size 200 108 20", "ready",
                                "link https://example.org/guide"], result.stdout)


# Where the link is drawn (window pixels from the top-left), read off the golden frame.
LINK = (100, 120)

if __name__ == "__main__":
    unittest.main()
