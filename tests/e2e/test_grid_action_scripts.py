#!/usr/bin/env python3
"""A script package runs grid and tile effects in one sequence on a node grid, with ReuseGrid,
StopGrid and a tile fade reversed through "gx.GridAction:reverse"; headless runs of vostel
show it at fixed frame numbers, compared with golden frames."""
import os
import plistlib
import shutil
import subprocess
import tempfile
import unittest

from test_action_scripts import write_png
from test_frame_loop import read_png

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "actions")
DT = "0.016667"
# Largest difference of one channel from the golden frame, and how many pixels may exceed it
# (edges of the distorted picture fall on a few pixels differently between rasterisers).
TOLERANCE = 3
OUTLIERS = 200


class GridActionScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-grid-")
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        with open(os.path.join(HERE, "grid_action_scripts", "Main.lua")) as f:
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
        differing = []
        for y, (row, g_row) in enumerate(zip(rows, g_rows)):
            for i, (a, b) in enumerate(zip(row, g_row)):
                if abs(a - b) > TOLERANCE:
                    differing.append((i // 4, y, i % 4, a, b))
        pixels = {(x, y) for x, y, _, _, _ in differing}
        self.assertLessEqual(len(pixels), OUTLIERS, "%s: %d pixels differ, first %s" % (name, len(pixels), differing[:3]))

    def test_effects_in_a_sequence_show_their_frames(self):
        for frames in (16, 46, 70, 100, 122, 150):
            shot, logs, output = self.run_frames(frames)
            self.assert_matches_golden(shot, "grid-sequence-frame-%d.png" % frames)
        self.assertEqual(logs, [
            "waves amplitude 30 rate 0.8",
            "lens at 480 320 effect 0.7",
            "reversed gx.ReverseTime 0.50",
            "reverse with an argument: false gx.GridAction:reverse has wrong number of arguments: 1, was expecting 0 |",
            "effects done",
        ], output)


if __name__ == "__main__":
    unittest.main()
