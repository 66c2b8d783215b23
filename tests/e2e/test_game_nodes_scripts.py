#!/usr/bin/env python3
"""A script package puts the small game nodes into one scene: an animated camera flies along
a camera path (written by tests/support/model_writer.py) over boxes on a water surface, a
trail follows a turning arm, entities in a container turn to screen headings and a HUD anchor
carries a tag over a moving marker. Frames at fixed steps match goldens; the logged headings,
turn rate and end places match what the nodes must give."""
import math
import os
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "skin")


def texture(path, side, pixel):
    write_png(path, side, side, [[c for x in range(side) for c in pixel(x, y)] for y in range(side)])


def trail_pixel(x, y):
    alpha = int(255 * (1 - abs(x - 7.5) / 8))
    return (alpha, int(alpha * 0.5), int(alpha * (0.3 + y / 40)), alpha)


def ripple_pixel(x, y):
    phase = 2 * math.pi * (y / 16 + x / 64)
    return (int(127.5 + 120 * math.sin(phase)), int(127.5 + 120 * math.cos(phase)), 255, 255)


def reflection_pixel(x, y):
    if 26 <= x < 38:
        return (30, 40, 60, 255)
    return (90 + y * 2, 140 + y, 230, 255)


class GameNodesScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-game-nodes-", os.path.join(HERE, "game_nodes_scripts", "Main.lua"))
        bundle = self.package.bundle
        for name, data in model_writer.sprite_models():
            with open(os.path.join(bundle, name), "wb") as f:
                f.write(data)
        with open(os.path.join(bundle, "flight.c3b"), "wb") as f:
            f.write(model_writer.camera_path(2.0))
        texture(os.path.join(bundle, "trail.png"), 16, trail_pixel)
        texture(os.path.join(bundle, "ripple.png"), 64, ripple_pixel)
        texture(os.path.join(bundle, "reflection.png"), 64, reflection_pixel)

    def tearDown(self):
        self.package.close()

    def test_one_scene_of_the_game_nodes(self):
        result, _, logs = self.package.run_frames(90, shots=(2, 40))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frame in (2, 40, 90):
            assert_matches_golden(self, self.package.shot(frame), os.path.join(GOLDENS, "game-nodes-%d.png" % frame),
                                  3, 40)
        camera = [line for line in logs if line.startswith("camera ")]
        self.assertEqual(len(camera), 1, result.stdout)
        self.assertLess(distance_to_path([float(v) for v in camera[0].split()[1:]]), 0.01, camera[0])
        self.assertEqual([line for line in logs if not line.startswith("camera ")], [
            "heading 45 29.86",
            "heading 135 150.14",
            "heading -135 209.86",
            "heading 90 90.00",
            "turn rate 43.60",
            "turned 191.80",
            "anchor 400.00 150.00",
            # The lowest entity is drawn last, the highest first.
            "entity order -328 -171",
        ], result.stdout)


def distance_to_path(point):
    """How far the point lies from the flight's sampled path past its first sample: the
    camera sits on a sample or between two neighbours."""
    samples = model_writer.camera_samples(2.0)["camera"]
    best = float("inf")
    for a, b in zip(samples[1:], samples[2:]):
        ab = [b[i] - a[i] for i in range(3)]
        ap = [point[i] - a[i] for i in range(3)]
        length = sum(v * v for v in ab)
        t = min(1.0, max(0.0, sum(ab[i] * ap[i] for i in range(3)) / length)) if length else 0.0
        best = min(best, math.dist(point, [a[i] + t * ab[i] for i in range(3)]))
    return best


if __name__ == "__main__":
    unittest.main()
