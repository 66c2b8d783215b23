#!/usr/bin/env python3
"""A script package makes particle systems from a property list, two built-in effects and a
batch node, and sets blend functions from two numbers; headless runs of vostel show them
at fixed frame numbers, compared with golden frames."""
import math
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
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "particles")
DT = "0.016667"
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
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-particles-")
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        with open(os.path.join(self.bundle, "fountain.plist"), "wb") as f:
            plistlib.dump(FOUNTAIN, f)
        write_png(os.path.join(self.bundle, "spot.png"), 16, 16, spot_rows())
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        with open(os.path.join(HERE, "particle_scripts", "Main.lua")) as f:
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
        outliers = 0
        for y, (row, g_row) in enumerate(zip(rows, g_rows)):
            for i in range(0, len(row), 4):
                if max(abs(a - b) for a, b in zip(row[i:i + 4], g_row[i:i + 4])) > TOLERANCE:
                    outliers += 1
        self.assertLessEqual(outliers, OUTLIERS, "%s: %d pixels differ from the golden" % (name, outliers))

    def test_systems_from_lists_effects_and_a_batch_node_draw_their_frames(self):
        for frames in (30, 90):
            shot, logs, output = self.run_frames(frames)
            self.assert_matches_golden(shot, "scripts-frame-%d.png" % frames)
        self.assertEqual(logs, [
            "one number: false invalid arguments in function 'lua_gx_ParticleSystem_setBlendFunc'",
            "fountain 120 0 true",
            "fire additive true galaxy additive false",
            "batch children 2",
            "systems on stage 5",
        ], output)


if __name__ == "__main__":
    unittest.main()
