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

from test_frame_loop import read_png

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

    def run_frames(self, frames):
        shot = os.path.join(self.tmp, "frame-%d.png" % frames)
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=self.bundle)
        result = subprocess.run([BIN, "--headless", "--frames", str(frames), "--dt", DT, "--screenshot", shot],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        return shot, logs, result.stdout

    def assert_matches_golden(self, shot, name):
        golden = os.path.join(GOLDEN, name)
        width, height, rows = read_png(shot)
        if os.environ.get("VOSTEL_UPDATE_GOLDENS") == "1":
            os.makedirs(GOLDEN, exist_ok=True)
            write_png(golden, width, height, rows)
            return
        self.assertTrue(os.path.exists(golden), "no golden frame %s (VOSTEL_UPDATE_GOLDENS=1 writes it)" % golden)
        g_width, g_height, g_rows = read_png(golden)
        self.assertEqual((width, height), (g_width, g_height))
        for y, (row, g_row) in enumerate(zip(rows, g_rows)):
            for i, (a, b) in enumerate(zip(row, g_row)):
                if abs(a - b) > TOLERANCE:
                    self.fail("%s: pixel %d,%d channel %d is %d, golden %d" % (name, i // 4, y, i % 4, a, b))

    def test_sequences_show_their_frames_and_end_where_their_actions_put_them(self):
        for frames in (16, 46, 80, 120):
            shot, logs, output = self.run_frames(frames)
            self.assert_matches_golden(shot, "sequences-frame-%d.png" % frames)
        # 1.75 s of red and 1.25 s of green actions; the last run goes past both.
        self.assertEqual(logs, ["green at 800 80 128", "red at 240 340"], output)


if __name__ == "__main__":
    unittest.main()
