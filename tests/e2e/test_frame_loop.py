#!/usr/bin/env python3
"""Whole-program runs of the frame loop: launch order, cleared frames, a clean end."""
import os
import shutil
import subprocess
import tempfile
import unittest

import numpy
from PIL import Image

BIN = os.environ.get("VOSTEL_BIN", "vostel")
# The clear colour of a frame before any script draws (AppDelegate::kClearColor).
CLEAR = bytes((32, 144, 160, 255))

LAUNCH_STEPS = [
    "launch: context attributes 8 8 8 8 24 8",
    "launch: window 960x640",
    "launch: view ",
    "launch: root view controller",
    "launch: observers",
    "vostel: user system: application:didFinishLaunchingWithOptions:",
    "vostel: user system: setup:",
    "launch: user system UserSystemImpl",
    "launch: director view",
    "launch: file popups off",
    "launch: application run",
    "vostel: ******** VosTel run **********",
]


def read_pixels(path):
    """The RGBA pixels of an 8-bit RGBA or RGB PNG file as an array of rows, top row first."""
    with Image.open(path) as image:
        if image.format != "PNG" or image.mode not in ("RGB", "RGBA"):
            raise ValueError("unsupported PNG layout %s %s" % (image.format, image.mode))
        return numpy.asarray(image.convert("RGBA"))


def read_png(path):
    """Width, height and the RGBA rows of an 8-bit RGBA or RGB PNG file."""
    pixels = read_pixels(path)
    height, width = pixels.shape[:2]
    return width, height, [row.tobytes() for row in pixels]


def pixels_away(pixels, expected, tolerance, channels=4):
    """How many pixels differ from `expected` by more than `tolerance` in one of their first
    `channels` channels, and the first three of them as (x, y, channel, value, expected)."""
    away = numpy.abs(pixels[..., :channels].astype(numpy.int16) - expected[..., :channels]) > tolerance
    where = numpy.argwhere(away.any(axis=2))
    first = []
    for y, x in where[:3]:
        channel = int(away[y, x].argmax())
        first.append((int(x), int(y), channel, int(pixels[y, x, channel]), int(expected[y, x, channel])))
    return len(where), first


def assert_in_order(test, lines, expected):
    at = -1
    for step in expected:
        found = next((i for i, line in enumerate(lines) if i > at and line.startswith(step)), None)
        test.assertIsNotNone(found, "%r missing or out of order in:\n%s" % (step, "\n".join(lines)))
        at = found


class FrameLoop(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_vostel(self, args, launcher=()):
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"))
        return subprocess.run(list(launcher) + [BIN] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=240, env=env)

    def assert_frame_is_clear_colour(self, path):
        width, height, rows = read_png(path)
        self.assertEqual((width, height), (960, 640))
        expected = CLEAR * width
        for y, row in enumerate(rows):
            if row != expected:
                x = next(i for i in range(width) if row[4 * i:4 * i + 4] != CLEAR)
                self.fail("pixel %d,%d is %r, not the clear colour %r" % (x, y, tuple(row[4 * x:4 * x + 4]),
                                                                            tuple(CLEAR)))

    def test_headless_run_launches_in_order_draws_n_frames_and_ends_with_status_0(self):
        shot = os.path.join(self.tmp, "out", "last-frame.png")
        # Shots on the way and at the end, which no further frame delivers.
        shots = [os.path.join(self.tmp, "shot-%d.png" % frame) for frame in (60, 120)]
        result = self.run_vostel(["--headless", "--frames", "120", "--dt", "0.016667", "--trace",
                                  "--screenshot", shot, "--shot", "60:" + shots[0], "--shot", "120:" + shots[1]])
        self.assertEqual(result.returncode, 0, result.stdout)
        lines = result.stdout.splitlines()
        assert_in_order(self, lines, LAUNCH_STEPS + ["run ended: 120 frames drawn", "vostel: last frame written to "])
        self.assertIn("launch: view headless EAGLColorFormatRGBA8, depth 0x88F0", result.stdout)
        self.assertIn(shot, result.stdout)
        for path in [shot] + shots:
            self.assert_frame_is_clear_colour(path)

    def test_bad_arguments_end_with_usage_and_status_2(self):
        result = self.run_vostel(["--frames", "-3"])
        self.assertEqual(result.returncode, 2)
        self.assertIn("usage: vostel", result.stdout)

    @unittest.skipUnless(shutil.which("xvfb-run"), "xvfb-run is not installed")
    def test_window_under_xvfb_shows_the_clear_colour(self):
        shot = os.path.join(self.tmp, "window.png")
        result = self.run_vostel(["--frames", "30", "--trace", "--screenshot", shot],
                                 launcher=("xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("launch: view window ", result.stdout)
        self.assertIn("run ended: 30 frames drawn", result.stdout)
        self.assert_frame_is_clear_colour(shot)


if __name__ == "__main__":
    unittest.main()
