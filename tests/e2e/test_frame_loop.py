#!/usr/bin/env python3
"""Whole-program runs of the frame loop: launch order, cleared frames, a clean end."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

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


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Width, height and the RGBA rows of an 8-bit RGBA or RGB PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("unsupported PNG layout %r" % (header,))
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            upleft = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, upleft)) & 0xFF
        if bpp == 3:
            rgba = bytearray()
            for i in range(0, stride, 3):
                rgba += line[i:i + 3] + b"\xff"
            rows.append(bytes(rgba))
        else:
            rows.append(bytes(line))
        previous = line
    return width, height, rows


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
        result = self.run_vostel(["--headless", "--frames", "120", "--dt", "0.016667", "--trace",
                                  "--screenshot", shot])
        self.assertEqual(result.returncode, 0, result.stdout)
        lines = result.stdout.splitlines()
        assert_in_order(self, lines, LAUNCH_STEPS + ["run ended: 120 frames drawn", "vostel: last frame written to "])
        self.assertIn("launch: view headless EAGLColorFormatRGBA8, depth 0x88F0", result.stdout)
        self.assertIn(shot, result.stdout)
        self.assert_frame_is_clear_colour(shot)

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
