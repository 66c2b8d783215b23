#!/usr/bin/env python3
"""Whole-program run of the photo picker: a script opens the album, the run answers with a
PNG the test wrote, and the handler hears where the JPEG photo was saved; after the handler
lets go of itself, a second pick is saved and heard by nobody."""
import os
import struct
import unittest

from script_package import ScriptPackage
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))


def jpeg_size(path):
    """Width and height from the first frame header of a baseline or progressive JPEG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\xff\xd8":
        return None
    i = 2
    while i + 4 <= len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", data[i + 5:i + 9])
            return width, height
        i += 2 + length
    return None


class PhotoScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-photo-", os.path.join(HERE, "photo_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_a_picked_image_is_saved_and_reported_once(self):
        picked = os.path.join(self.package.tmp, "picked.png")
        rows = [[((x * 7) % 256, y % 256, 90, 255)[c] for x in range(400) for c in range(4)] for y in range(400)]
        write_png(picked, 400, 400, rows)
        result, _, logs = self.package.run_frames(
            90, args=("--pick", "3:" + picked, "--pick", "50:" + picked))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs[0], "album open", result.stdout)
        captured = [line for line in logs if line.startswith("captured ")]
        self.assertEqual(len(captured), 1, result.stdout)
        ok, path = captured[0].split(" ", 2)[1:]
        self.assertEqual(ok, "true")
        self.assertTrue(path.startswith(os.path.join(self.package.tmp, "data")), path)
        self.assertTrue(path.endswith("/photos/avatar.jpg"))
        self.assertEqual(logs[2], "handler 0")
        # The second pick saved the photo again, at the second request's size, and nobody heard.
        self.assertEqual(jpeg_size(path), (64, 64))
        self.assertEqual(os.listdir(os.path.dirname(path)), ["avatar.jpg"])

    def test_the_first_photo_fits_the_box(self):
        picked = os.path.join(self.package.tmp, "picked.png")
        write_png(picked, 1000, 1000, [[40, 80, 120, 255] * 1000] * 1000)
        result, _, logs = self.package.run_frames(40, args=("--pick", "3:" + picked))
        self.assertEqual(result.returncode, 0, result.stdout)
        captured = [line for line in logs if line.startswith("captured ")]
        self.assertEqual(len(captured), 1, result.stdout)
        self.assertEqual(jpeg_size(captured[0].split(" ", 2)[2]), (100, 100))


if __name__ == "__main__":
    unittest.main()
