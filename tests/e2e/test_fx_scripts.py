#!/usr/bin/env python3
"""A script package plays a keyframed effect through kel.FxEffect: a hang layer carrying two
planes of one material and batch key, and a ring shown for the first frames, looped twice.
The frame, end and shake callbacks log in timeline order; frames at chosen effect frames
match goldens; the run's statistics show the two planes drawn as one call."""
import csv
import os
import shutil
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "fx")

CELLS = [(230, 40, 40), (240, 150, 30), (240, 230, 40), (120, 220, 50), (40, 200, 120), (40, 200, 220),
         (40, 110, 230), (90, 60, 220), (180, 60, 220), (230, 60, 160), (150, 90, 60), (200, 200, 200),
         (100, 100, 100), (60, 140, 90), (20, 60, 120), (250, 250, 250)]

MATERIAL = ('"materialUrl": "grid.png", "blendType": "alpha0", "isDepthWrite": false, '
            '"materialIsDblFace": true, "disableDepthCompare": true, "materialAlpha": 1, "materialBright": 1')


def layer(kind, uid, hang, fields, visibility, motions=""):
    return ('{"parentLayer": {"type": "%s", "uid": "%s", "hangObjId": "%s", "frameBlock": {"keyFrames": %s}, %s}, '
            '"childLayers": [%s]}' % (kind, uid, hang, visibility, fields, motions))


def linear(kind, keys):
    return '{"type": "%s", "frameBlock": {"keyFrames": [%s]}}' % (
        kind, ", ".join('{"index": %d, "attributes": %g, "isLineTween": true}' % key for key in keys))


PLANE = '"layerSpecialAttribute": {"geometryType": "Plane", "width": 160, "length": 160, ' \
        '"isTowardsCamera": false, "isRotationAxis": false, "axisX": 0, "axisY": 1, "axisZ": 0}'
RING = '"layerSpecialAttribute": {"geometryType": "Cylinder", "upRadius": 90, "downRadius": 60, ' \
       '"height": 120, "edges": 24, "isSphereTexture": false}'
ALWAYS = '[{"index": 0, "attributes": 1}]'

EFFECT = ('{"maxKeyFrame": 12, "gameAttr": {"shake": {"blur": false, "direction": false, "type": 0, '
          '"shakeStrength": 3, "keyFrames": [{"index": 4, "attributes": 1, "isLineTween": true}, '
          '{"index": 5, "attributes": 1, "isLineTween": true}]}}, "layers": [%s]}' % ", ".join([
              layer("hang", "carrier", "", '"baseLayerAttributes": [{"name": "Y", "value": 40}]', ALWAYS,
                    linear("X", [(0, -60), (12, 60)])),
              layer("geometry", "left", "carrier",
                    MATERIAL + ', "vboType": 1, ' + PLANE + ', "baseLayerAttributes": [{"name": "X", "value": -170}]',
                    ALWAYS, linear("Alpha", [(0, 0), (12, -0.8)])),
              layer("geometry", "right", "carrier",
                    MATERIAL + ', "vboType": 1, ' + PLANE + ', "baseLayerAttributes": [{"name": "X", "value": 170}]',
                    ALWAYS),
              layer("geometry", "ring", "", MATERIAL + ', "vboType": 2, ' + RING +
                    ', "baseLayerAttributes": [{"name": "Y", "value": -120}]',
                    '[{"index": 0, "attributes": 1}, {"index": 8, "attributes": 0}]',
                    linear("UpRadius", [(0, 0), (8, 60)])),
          ]))


class FxScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-fx-", os.path.join(HERE, "fx_scripts", "Main.lua"))
        effects = os.path.join(self.package.bundle, "EffectSystem")
        os.makedirs(os.path.join(effects, "Common"))
        os.makedirs(os.path.join(effects, "Texture"))
        shutil.copy(os.path.join(SOURCE_DIR, "tests", "data", "EffectSystem", "Common", "EffectVunConst.json"),
                    os.path.join(effects, "Common"))
        rows = [[c for x in range(32) for c in CELLS[(y // 8) * 4 + x // 8] + (255,)] for y in range(32)]
        write_png(os.path.join(effects, "Texture", "grid.png"), 32, 32, rows)
        with open(os.path.join(effects, "show.json"), "w") as f:
            f.write(EFFECT)

    def tearDown(self):
        self.package.close()

    def test_effect_from_scripts(self):
        # At 1/60 s a frame the effect shows frame n / 2 after n frames: 4 with the ring, 10 without.
        result, _, _ = self.package.run_frames(21, shots=(9,))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frames in (9, 21):
            assert_matches_golden(self, self.package.shot(frames), os.path.join(GOLDENS, "fx-scripts-%d.png" % frames),
                                  3, 60)

        stats = os.path.join(self.package.tmp, "stats.csv")
        result, _, logs = self.package.run_frames(70, args=("--stats", stats, "--stats-every", "0.1"))
        self.assertEqual(result.returncode, 0, result.stdout)
        # Two passes, each with its start (frame -1), its shake rising and falling, and frame 6
        # reported when the clock reaches frame 7, before that update's shake; after the end
        # the layers go back to frame 0, which runs frame -1's callback once more. The missing
        # effect reports its end at its first update, after the playing one's start.
        pass_lines = ["shake 1.5", "shake 3.0", "shake 1.5", "frame 6", "shake 0.0"]
        self.assertEqual(logs, ["frames 12 option 0", "start", "missing ends 0"] + pass_lines + ["start"]
                         + pass_lines + ["end", "start"], result.stdout)
        with open(stats) as f:
            rows = [(int(row["draw_calls"]), int(row["drawn_vertices"])) for row in csv.DictReader(f)]
        # The two planes are one draw of 12 indices; the ring, while shown, one of 50 vertices.
        self.assertIn((2, 12 + 50), rows)
        self.assertIn((1, 12), rows)
        self.assertTrue(all(calls <= 2 for calls, _ in rows), rows)


if __name__ == "__main__":
    unittest.main()
