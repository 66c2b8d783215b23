#!/usr/bin/env python3
"""A script package takes away what models and characters keep (attach nodes, a sub-model,
bones under a running action, another model's bone as a parent), tries cycles of bones and
a character holding itself, removes a character from inside its own event callback and
passes arguments no call can take, under vostel --headless: the run goes on to its end, the
refusals are logged as errors naming the call, and no sanitizer speaks."""
import os
import subprocess
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_ran_clean

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REFUSED_FIGURE = ("gx.SkinNode:attachPart: argument 1 ('part') is the node itself or one of its parents; "
                  "a node cannot hold itself")

EXPECTED = [
    "attach true true",
    "attach again true",
    "emptied 1 0",
    "kept action released 1",
    "parent gone nil",
    "own parent gx.Bone3D:setParent: argument 1 ('parent') is the bone itself or a bone below it; "
    "a bone cannot be its own ancestor",
    "own child gx.Bone3D:addChildBone: argument 1 ('bone') is the bone itself or a bone above it; "
    "a bone cannot be its own descendant",
    "child above gx.Bone3D:addChildBone: argument 1 ('bone') is the bone itself or a bone above it; "
    "a bone cannot be its own descendant",
    "hand again true",
    "own part " + REFUSED_FIGURE,
    "parent part " + REFUSED_FIGURE,
    # The arm, the other arm and the scene's camera stay.
    "heard 1 3",
    "refused gx.Skeleton3D:addBone: argument 1 ('bone') is nil or a freed object; a gx.Bone3D is needed, got nil (Main:18)",
    "refused invalid arguments in function 'lua_gx_3d_AABB_set': gx.AABB:set got (number, number) (Main:18)",
    "refused gx.OBB:intersects: argument 1 ('box') is nil or a freed object; a gx.OBB is needed, got nil (Main:18)",
    "refused invalid arguments in function 'lua_gx_3d_Ray_intersects': gx.Ray:intersects got (gx.AABB) (Main:18)",
    "refused invalid arguments in function 'lua_gx_3d_Sprite3D_setBlendFunc': setBlendFunc got (gx.Sprite3D, string, string) (Main:18)",
    "refused invalid arguments in function 'lua_gx_Camera_unproject': gx.Camera:unproject got (string) (Main:18)",
    "refused gx.ModelTouchDispatcher:setTouchEnabled: argument 1 ('sprite') is nil or a freed object; "
    "a gx.PickableModelSprite is needed, got nil (Main:18)",
    "refused gx.TrailRibbon:create: argument 1 ('segments') is 1000000000, past the cap of 4096",
    "end",
]


class Misuse3DScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-3d-misuse-", os.path.join(HERE, "3d_misuse_scripts", "Main.lua"))
        bundle = self.package.bundle
        for name, data in model_writer.arm_model():
            with open(os.path.join(bundle, name), "wb") as f:
                f.write(data)
        for path, data in model_writer.figure_files():
            os.makedirs(os.path.join(bundle, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(bundle, path), "wb") as f:
                f.write(data)
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE_DIR, "tests", "support", "model_writer.py"),
                        "--sprites", bundle], check=True)

    def tearDown(self):
        self.package.close()

    def test_the_run_goes_on_and_every_misuse_is_answered(self):
        result, _, logs = self.package.run_frames(26)
        assert_ran_clean(self, result)
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
