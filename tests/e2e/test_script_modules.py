#!/usr/bin/env python3
"""A script package run with LUA_PATH and LUA_CPATH pointing nowhere still has the global
"cjson", LuaSocket's script modules, script components and blend functions set from the
script; the blend shows in a golden frame."""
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
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting", "blend-additive.png")
TOLERANCE = 3


class ScriptModules(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-modules-")
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        shutil.copy(os.path.join(HERE, "script_modules", "brain.lua"), self.bundle)
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        with open(os.path.join(HERE, "script_modules", "Main.lua")) as f:
            main = f.read()
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_modules_come_from_the_program_not_the_machine(self):
        shot = os.path.join(self.tmp, "frame.png")
        nowhere = os.path.join(self.tmp, "nowhere")
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=self.bundle,
                   LUA_PATH=nowhere + "/?.lua", LUA_CPATH=nowhere + "/?.so")
        result = subprocess.run([BIN, "--headless", "--frames", "3", "--dt", "0.016667", "--screenshot", shot],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, [
            "cjson table true",
            "round trip vostel 3 3",
            "socket function a%20b function function",
            "blend 1 1",
            "component enter gx.ComponentLua brain gx.LayerColor",
        ], result.stdout)

        width, height, rows = read_png(shot)
        if os.environ.get("VOSTEL_UPDATE_GOLDENS") == "1":
            os.makedirs(os.path.dirname(GOLDEN), exist_ok=True)
            write_png(GOLDEN, width, height, rows)
            return
        self.assertTrue(os.path.exists(GOLDEN), "no golden frame %s (VOSTEL_UPDATE_GOLDENS=1 writes it)" % GOLDEN)
        g_width, g_height, g_rows = read_png(GOLDEN)
        self.assertEqual((width, height), (g_width, g_height))
        for y, (row, g_row) in enumerate(zip(rows, g_rows)):
            for i, (a, b) in enumerate(zip(row, g_row)):
                if abs(a - b) > TOLERANCE:
                    self.fail("pixel %d,%d channel %d is %d, golden %d" % (i // 4, y, i % 4, a, b))


if __name__ == "__main__":
    unittest.main()
