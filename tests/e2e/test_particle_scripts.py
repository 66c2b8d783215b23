#!/usr/bin/env python3
"""A script package makes particle systems from a property list, two built-in effects and a
batch node, and sets blend functions from two numbers; headless runs of vostel show them
at fixed frame numbers, compared with golden frames."""
import math
import os
import plistlib
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "particles")
# Largest difference of one channel from the golden frame, and how many pixels may pass it.
TOLERANCE = 3
OUTLIERS = 40

FOUNTAIN = {
    "maxParticles": 120, "angle": 90.0, "angleVariance": 15.0, "duration": -1.0,
    "blendFuncSource": 770, "blendFuncDestination": 1,
    "startColorRed": 0.3, "startColorGreen": 0.8, "startColorBlue": 1.0, "startColorAlpha": 1.0,
    "startColorVarianceRed": 0.1, "startColorVarianceGreen": 0.1, "startColorVarianceBlue": 0.0,
    "startColorVarianceAlpha": 0.0,
    "finishColorRed": 0.0, "finishColorGreen": 0.2, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
    "finishColorVarianceAlpha": 0.0,
    "startParticleSize": 14.0, "startParticleSizeVariance": 4.0,
    "finishParticleSize": 6.0, "finishParticleSizeVariance": 0.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "sourcePositionVariancex": 6.0, "sourcePositionVariancey": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "emitterType": 0, "gravityx": 0.0, "gravityy": -180.0, "speed": 220.0, "speedVariance": 30.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0, "tangentialAcceleration": 0.0,
    "tangentialAccelVariance": 0.0, "rotationIsDir": False,
    "particleLifespan": 1.5, "particleLifespanVariance": 0.3, "textureFileName": "spot.png",
}


def spot_rows(side=16):
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            d = math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2)
            t = max(0.0, 1.0 - d / (side / 2 - 1))
            row += [255, 255, 255, int(round(255 * t * t * (3 - 2 * t)))]
        rows.append(row)
    return rows


class ParticleScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-particles-", os.path.join(HERE, "particle_scripts", "Main.lua"))
        with open(os.path.join(self.package.bundle, "fountain.plist"), "wb") as f:
            plistlib.dump(FOUNTAIN, f)
        write_png(os.path.join(self.package.bundle, "spot.png"), 16, 16, spot_rows())

    def tearDown(self):
        self.package.close()

    def test_systems_from_lists_effects_and_a_batch_node_draw_their_frames(self):
        result, _, logs = self.package.run_frames(90, shots=(30,))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frames in (30, 90):
            assert_matches_golden(self, self.package.shot(frames),
                                  os.path.join(GOLDEN, "scripts-frame-%d.png" % frames), TOLERANCE, OUTLIERS)
        self.assertEqual(logs, [
            "one number: false invalid arguments in function 'lua_gx_ParticleSystem_setBlendFunc': gx.ParticleSystem:setBlendFunc argument 1 ('blendFunc') expected BlendFunc table, got number (Main:37)",
            "fountain 120 0 true",
            "fire additive true galaxy additive false",
            "batch children 2",
            "systems on stage 5",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
