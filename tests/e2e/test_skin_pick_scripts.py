#!/usr/bin/env python3
"""A script package drives the model sprite cache, a shadow layer and picking through the
skin group's bindings; its log lines are compared."""
import os
import unittest

from script_package import ScriptPackage

HERE = os.path.dirname(os.path.abspath(__file__))

EXPECTED = [
    "load missing false",
    "layer true",
    "shadow false true",
    "hit false before the first visit",
    "pick true true true true",
    "hit true false",
]


class SkinPickScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-skin-pick-", os.path.join(HERE, "skin_pick_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_cache_layer_and_picks_from_scripts(self):
        result, _, logs = self.package.run_frames(20)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
