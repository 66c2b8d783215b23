#!/usr/bin/env python3
"""A script package makes objects with `new`, gives a model a built-in material, a sky box
and the camera's brush a cube texture, lets a camera of its own draw into the view's frame
buffer, replaces the layers of a map, reads texture and widget answers, and holds an SPX data
set and a model record until their caches delete them; the logs are checked and the frame
matches a golden."""
import os
import shutil
import subprocess
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png
from test_3d_scripts import FACES, back_face

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting")
MAPS = os.path.join(SOURCE_DIR, "tests", "data", "tilemaps")

LOGS = [
    "new gx.Camera gx.Bundle3D gx.Skybox gx.MotionStreak3D gx.Animation3D gx.Animate3D TamHttpClient"
    " TamHttpServer gx.Texture2D",
    "named constructors gx.Texture2D gx.TextureCube",
    "empty animation 0",
    "bundle false",
    "new count gx.Node:new has wrong number of arguments: 1, was expecting 0 ",
    # Text is drawn into an RGBA8888 texture; format 7 is AI88.
    "text true true 32 32 16",
    "frame buffer gx.FrameBuffer true",
    "cube texture gx.TextureCube",
    "sky texture true",
    "material gx.Sprite3DMaterial true 1",
    # The mesh keeps the clone it was given.
    "mesh material gx.Sprite3DMaterial false",
    "map layers 3 1",
    "not a layer invalid arguments in function 'lua_gx_TMXMapInfo_setLayers': gx.TMXMapInfo:setLayers argument 1 ('layers') expected list of gx.TMXLayerInfo, got table (Main:93)",
    "replaced 2 ground 0",
    "map groups 0",
    "button files 0 px.png true nx.png ",
    "image file px.png",
    "slider file px.png nx.png",
    "check file px.png",
    "bar file py.png",
    # The image is 8 points square, scaled 4 about its centre: the point is its middle.
    "hit true 4.0,4.0 false",
    "text field renderer gxui.UIGXTextField name",
    "spx absent nil",
    "spx data SPX_AnimationData true 8",
    "spx shown true",
    # The sprite uses the set: purging keeps it.
    "spx in use false",
    "spx purged true nil",
    "model absent nil true",
    "model record gx.SkinModelData false true",
    "model removed true nil",
    "loose invalid 'cobj' in function 'lua_gx_Node_getName': gx.Node:getName called on a freed gx.Node, which is gone (Main:156)",
    "kept true",
]


class BoundScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-bound-", os.path.join(HERE, "bound_scripts", "Main.lua"))
        bundle = self.package.bundle
        for name, (r, g, b) in FACES.items():
            write_png(os.path.join(bundle, name + ".png"), 8, 8, [[r, g, b, 255] * 8] * 8)
        write_png(os.path.join(bundle, "nz.png"), 8, 8, back_face())
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE_DIR, "tests", "support", "model_writer.py"),
                        "--sprites", bundle], check=True)
        # The SPX writer's image shares its name with the map's: the map's is copied over it
        # (the data set is never drawn).
        subprocess.run(["/usr/bin/python3", os.path.join(SOURCE_DIR, "tests", "support", "spx_writer.py"),
                        "--sprites", bundle], check=True)
        for name in ("ortho.tmx", "tiles.tsx", "tiles.png"):
            shutil.copy(os.path.join(MAPS, name), bundle)
        model = dict(model_writer.figure_files())[os.path.join("figure", "skin")]
        os.makedirs(os.path.join(bundle, "figure"))
        with open(os.path.join(bundle, "figure", "skin"), "wb") as f:
            f.write(model)

    def tearDown(self):
        self.package.close()

    def test_functions_scripts_could_not_call_before(self):
        result, shot, logs = self.package.run_frames(3)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, LOGS, result.stdout)
        assert_matches_golden(self, shot, os.path.join(GOLDENS, "bound-functions.png"), 3, 40)


if __name__ == "__main__":
    unittest.main()
