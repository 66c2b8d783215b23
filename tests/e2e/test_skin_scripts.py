#!/usr/bin/env python3
"""A script package whose bundle holds model folders written by tests/support/model_writer.py
shows two characters through kel.SkinNode under a shadow layer: one plays an attack that hands
over to idle and holds a stone, the other is listed but missing until the script's download
handler delivers it. A rock scrolls a flow layer, a pick finds the hero and three models are
preloaded. Frames at fixed steps match goldens; the logged events and progress come in order."""
import hashlib
import os
import subprocess
import sys
import unittest

from script_package import BINARY_DIR, SOURCE_DIR, ScriptPackage, assert_matches_golden
from test_action_scripts import write_png
from test_frame_loop import read_png

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "skin")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def texture(path, side, pixel):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_png(path, side, side, [[c for x in range(side) for c in pixel(x, y)] for y in range(side)])


class SkinScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-skin-", os.path.join(HERE, "skin_scripts", "Main.lua"))
        bundle = self.package.bundle
        files = dict((p.replace(os.sep, "/"), d) for p, d in model_writer.figure_files())
        lines = "late/skin,0,0\nlate/figure.png,4,4\n"
        for path, data in files.items():
            folder, name = path.split("/")
            if name in model_writer.FIGURE_CLIPS:
                # Clips are shared by every model through the folder above; listed game files
                # lie under their stored names, the MD5 of the logical name.
                write(os.path.join(bundle, hashlib.md5(name.encode()).hexdigest()), data)
                if folder == "figure":
                    lines += "%s,0,0\n" % name
            else:
                write(os.path.join(bundle, folder, name), data)
        for name in ("a", "b", "c"):
            write(os.path.join(bundle, "more", name, "skin"), files["figure/skin"])
        # The late model lies staged; only its download puts it where the game looks.
        write(os.path.join(bundle, "staged", "late_skin"), files["figure/skin"])
        write(os.path.join(bundle, "staged", "late_figure.png"), files["figure/figure.png"])
        listed = os.path.join(self.package.tmp, "list.in")
        with open(listed, "w") as f:
            f.write(lines)
        subprocess.run([os.path.join(BINARY_DIR, "tools", "reslist"), "gamefiles", listed,
                        os.path.join(bundle, "game.list")], check=True)
        texture(os.path.join(bundle, "EffectSystem", "Texture", "stripes.png"), 32,
                lambda x, y: (255, 40, 40, 255) if x < 16 else (0, 0, 0, 255))
        write(os.path.join(bundle, "rock", "flow.json"),
              b'[{"texture": "stripes.png", "vSpeed": 1, "bright": 1.5, "color": 16776960}]')

    def tearDown(self):
        self.package.close()

    def test_characters_from_scripts(self):
        shots = {}
        result, _, logs = self.package.run_frames(50, shots=(20,))
        self.assertEqual(result.returncode, 0, result.stdout)
        for frame in (20, 50):
            assert_matches_golden(self, self.package.shot(frame), os.path.join(GOLDENS, "skin-scripts-%d.png" % frame),
                                  3, 60)
            shots[frame] = read_png(self.package.shot(frame))
        self.assertEqual(logs, [
            "event hero setSourceSuccess figure",
            "hero true",
            "action attack",
            "download late/skin",
            "late false",
            "flow rock/flow.json",
            "preload 1 3",
            "preload 2 3",
            "preload 3 3",
            "download late/figure.png",
            "event late setSourceSuccess late",
            "pick true true",
            "action idle walk",
        ], result.stdout)
        # The rock's flow layer scrolls: its pixels change between the two frames.
        changed = 0
        for y in range(195, 245):
            for x in range(455, 505):
                i = x * 4
                if any(abs(a - b) > 20 for a, b in zip(shots[20][2][y][i:i + 3], shots[50][2][y][i:i + 3])):
                    changed += 1
        self.assertGreater(changed, 200)


if __name__ == "__main__":
    unittest.main()
