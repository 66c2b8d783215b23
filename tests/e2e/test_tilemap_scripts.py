#!/usr/bin/env python3
"""A script package loads a TMX map and reads and changes it through the script bindings;
a headless run of vostel logs the answers and draws the changed map, compared with a
golden frame."""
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
MAPS = os.path.join(SOURCE_DIR, "tests", "data", "tilemaps")
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "tilemaps")
TOLERANCE = 3


class TilemapScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-tilemaps-")
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        for name in ("ortho.tmx", "tiles.tsx", "tiles.png"):
            shutil.copy(os.path.join(MAPS, name), self.bundle)
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        with open(os.path.join(HERE, "tilemap_scripts", "Main.lua")) as f:
            main = f.read()
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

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

    def test_scripts_read_and_change_a_map(self):
        shot = os.path.join(self.tmp, "frame.png")
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=self.bundle)
        result = subprocess.run([BIN, "--headless", "--frames", "3", "--dt", "0.016667", "--screenshot", shot],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, [
            "layers 2 10 32",
            "title meadow level 3",
            "spawn spawn start 0 288 3",
            "fence 3 32 48",
            "road 3 -16 30",
            "gid 3 water 3",
            "gid 2 nil",
            "1,0 5 2147483648",
            "2,0 6 1610612736",
            "0,0 without flags 8 0",
            "deco 6,5 3 2147483648",
            "short table false Table's len is not equal to the layer's tile count",
            "empty table false Table's len equal 0",
            "setTiles returns the layer true",
            "after setTiles 4 1073741824",
            "after setTiles 9,9 7 0",
        ], result.stdout)
        self.assert_matches_golden(shot, "script-map.png")


if __name__ == "__main__":
    unittest.main()
