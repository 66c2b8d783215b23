#!/usr/bin/env python3
"""A script package builds sequences of actions through the script constructors; headless
runs of vostel show them at fixed frame numbers, compared with golden frames."""
import os
import plistlib
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

from test_frame_loop import pixels_away, read_pixels

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "actions")
DT = "0.016667"
# Largest difference of one channel from the golden frame.
TOLERANCE = 3


def write_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class ActionScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-actions-")
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        with open(os.path.join(HERE, "action_scripts", "Main.lua")) as f:
            main = f.read()
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def shot(self, frame):
        return os.path.join(self.tmp, "frame-%d.png" % frame)

    def run_frames(self, frames, shots=()):
        """A run of `frames` frames that writes its last one and those before the frames in `shots`."""
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=self.bundle)
        shot_args = [arg for frame in shots for arg in ("--shot", "%d:%s" % (frame, self.shot(frame)))]
        result = subprocess.run([BIN, "--headless", "--frames", str(frames), "--dt", DT, "--screenshot",
                                 self.shot(frames), *shot_args],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        return logs, result.stdout

    def assert_matches_golden(self, shot, name):
        golden = os.path.join(GOLDEN, name)
        pixels = read_pixels(shot)
        if os.environ.get("VOSTEL_UPDATE_GOLDENS") == "1":
            os.makedirs(GOLDEN, exist_ok=True)
            write_png(golden, pixels.shape[1], pixels.shape[0], [row.tobytes() for row in pixels])
            return
        self.assertTrue(os.path.exists(golden), "no golden frame %s (VOSTEL_UPDATE_GOLDENS=1 writes it)" % golden)
        expected = read_pixels(golden)
        self.assertEqual(pixels.shape, expected.shape)
        count, first = pixels_away(pixels, expected, TOLERANCE)
        if count:
            self.fail("%s: pixel %d,%d channel %d is %d, golden %d" % ((name,) + first[0]))

    def test_sequences_show_their_frames_and_end_where_their_actions_put_them(self):
        logs, output = self.run_frames(120, shots=(16, 46, 80))
        for frames in (16, 46, 80, 120):
            self.assert_matches_golden(self.shot(frames), "sequences-frame-%d.png" % frames)
        # 1.75 s of red and 1.25 s of green actions; the run goes past both.
        self.assertEqual(logs, ["green at 800 80 128", "red at 240 340"], output)


if __name__ == "__main__":
    unittest.main()
