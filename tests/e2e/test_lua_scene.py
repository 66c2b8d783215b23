#!/usr/bin/env python3
"""A game script run by vostel --headless builds a scene of nodes and layers through the
generated bindings; its log lines and the last frame are checked."""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_frame_loop import read_png  # noqa: E402

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))


class LuaScene(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-scene-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_scene_of_layers_built_by_the_script(self):
        bundle = os.path.join(self.tmp, "bundle")
        sources = os.path.join(self.tmp, "src")
        os.makedirs(bundle)
        os.makedirs(sources)
        with open(os.path.join(bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        shutil.copy(os.path.join(HERE, "lua_scene", "Main.lua"), sources)
        for name in ("Agent.lua", "CodeRename.lua"):
            open(os.path.join(sources, name), "w").close()
        subprocess.run([GXPACK, sources, os.path.join(bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        frame = os.path.join(self.tmp, "frame.png")
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=bundle)
        result = subprocess.run([BIN, "--headless", "--frames", "6", "--screenshot", frame],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, [
            "children 4 1",  # the scene's default camera is a child too
            "red 480 640 255",
            "gradient 255 255 1",
            "holder 480 0.5 true",
            "types gx.LayerGradient gx.LayerColor",
            "running gx.Scene true",
            "found gx.LayerColor 0.5",
            "dead invalid 'cobj' in function 'lua_gx_Node_getName': gx.Node:getName called on a freed gx.Node, which is gone (Main:17)",
            "count gx.Node:setName has wrong number of arguments: 0, was expecting 1 \\n",
            "type invalid arguments in function 'lua_gx_Node_setLocalZOrder': gx.Node:setLocalZOrder argument 1 ('localZOrder') expected number, got string (Main:60)",
            "object error in function 'lua_gx_Node_addChild'.\\n     argument #2 is 'number'; 'gx.Node' expected.\\ngx.Node:addChild argument 1 ('child') expected gx.Node, got number (Main:61)",
            "done",
        ], result.stdout)

        width, height, rows = read_png(frame)
        self.assertEqual((width, height), (960, 640))

        def pixel(x, y):  # y counts from the bottom, as the scene does
            row = rows[height - 1 - y]
            return tuple(row[4 * x:4 * x + 3])

        def near(actual, expected, tolerance=6):
            return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))

        for (x, y), expected in [((100, 100), (255, 0, 0)), ((470, 630), (255, 0, 0)),
                                 ((580, 100), (0, 255, 0)), ((690, 100), (32, 144, 160)),
                                 ((720, 630), (0, 0, 255)), ((720, 330), (255, 255, 0)),
                                 ((720, 480), (128, 128, 128))]:
            self.assertTrue(near(pixel(x, y), expected, 8), "(%d, %d): %r, expected %r"
                            % (x, y, pixel(x, y), expected))


if __name__ == "__main__":
    unittest.main()
