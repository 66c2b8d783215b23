#!/usr/bin/env python3
"""A script package runs the sequences that once made the 2D engine read freed memory or
overflow (callbacks that remove or stop their caller, held objects taken away, arguments no
script may pass) under vostel --headless; the errors are logged, the run goes on, and no
sanitizer speaks."""
import os
import plistlib
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))

NOT_NULL = "gx.Director:%s: argument 1 ('scene') is nil or a freed object; a gx.Scene is needed"
WIRING = "is the action manager's own wiring; run the action with node:runAction(action)"
EXPECTED = [
    NOT_NULL % "pushScene",
    NOT_NULL % "runWithScene",
    NOT_NULL % "replaceScene",
    "camera kept true",
    "gx.ClippingNode:setStencil: argument 1 ('stencil') is the clipping node or holds it; it would be drawn "
    "without end",
    "gx.Action:setTarget " + WIRING,
    "gx.Node:setParent is the scene graph's own wiring; use parent:addChild(node) or node:removeFromParent()",
    "gx.Speed:setInnerAction: argument 1 ('action') is nil or a freed object; a gx.ActionInterval is needed",
    "getAction nil nil",
    "particles nil",
    "total 10",
    "gx.DrawNode:drawPolygon: argument 2 ('count') must be a number of points above 0",
    "gx.CardinalSplineTo:create: argument 2 ('points') holds no point; a table of {x =, y =} is needed",
    "gx.BezierTo:create: argument 2 ('points') holds 0 points; three are needed, the two control points "
    "and the end",
    "call func stops its sequence",
    "update removes its node",
    "label nil binding nil",
    "descendants 3 mover 0",
]

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Misuse2D(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-misuse-2d-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_misuse_is_refused_or_survived_and_the_run_goes_on(self):
        bundle = os.path.join(self.tmp, "bundle")
        sources = os.path.join(self.tmp, "src")
        os.makedirs(bundle)
        os.makedirs(sources)
        os.makedirs(os.path.join(self.tmp, "data"))
        with open(os.path.join(bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        shutil.copy(os.path.join(HERE, "misuse_2d_scripts", "Main.lua"), sources)
        for name in ("Agent.lua", "CodeRename.lua"):
            open(os.path.join(sources, name), "w").close()
        subprocess.run([GXPACK, sources, os.path.join(bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=bundle)
        result = subprocess.run([BIN, "--headless", "--frames", "20", "--dt", "0.025"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
