#!/usr/bin/env python3
"""kel.FxEffect.checkExistAndDownload from a script: true for an effect whose files are all
there, false for one the game file list does not hold, each function called once; an effect
node made from a listed file that is missing requests it, and once it has arrived the check
of that effect answers true."""
import os
import subprocess
import unittest

from script_package import BINARY_DIR, SOURCE_DIR, ScriptPackage
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))

EFFECT = ('{"maxKeyFrame": 8, "layers": [{"parentLayer": {"type": "geometry", "uid": "p", "hangObjId": "", '
          '"frameBlock": {"keyFrames": [{"index": 0, "attributes": 1}]}, "materialUrl": "white.png", '
          '"blendType": "alpha0", "isDepthWrite": false, "materialIsDblFace": true, "disableDepthCompare": true, '
          '"materialAlpha": 1, "materialBright": 1, "vboType": 1, "layerSpecialAttribute": {"geometryType": '
          '"Plane", "width": 40, "length": 40, "isTowardsCamera": true, "isRotationAxis": false, "axisX": 0, '
          '"axisY": 1, "axisZ": 0}}, "childLayers": []}]}')


class FxCheckScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-fxcheck-", os.path.join(HERE, "fx_check_scripts", "Main.lua"))
        bundle = self.package.bundle
        effects = os.path.join(bundle, "EffectSystem")
        os.makedirs(os.path.join(effects, "Common"))
        os.makedirs(os.path.join(effects, "Texture"))
        os.makedirs(os.path.join(bundle, "staged"))
        with open(os.path.join(SOURCE_DIR, "tests", "data", "EffectSystem", "Common", "EffectVunConst.json")) as f:
            constants = f.read()
        with open(os.path.join(effects, "Common", "EffectVunConst.json"), "w") as f:
            f.write(constants)
        write_png(os.path.join(effects, "Texture", "white.png"), 4, 4, [[255] * 16] * 4)
        with open(os.path.join(effects, "show.json"), "w") as f:
            f.write(EFFECT)
        # The late effect lies staged; only its download puts it where the game looks.
        with open(os.path.join(bundle, "staged", "EffectSystem_late.json"), "w") as f:
            f.write(EFFECT)
        listed = os.path.join(self.package.tmp, "list.in")
        with open(listed, "w") as f:
            f.write("EffectSystem/late.json,0,0\n")
        subprocess.run([os.path.join(BINARY_DIR, "tools", "reslist"), "gamefiles", listed,
                        os.path.join(bundle, "game.list")], check=True)

    def tearDown(self):
        self.package.close()

    def test_checks_from_scripts(self):
        result, _, logs = self.package.run_frames(20)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, ["show true", "unlisted false", "download EffectSystem/late.json", "late frames 0",
                                "arrived EffectSystem/late.json true"], result.stdout)


if __name__ == "__main__":
    unittest.main()
