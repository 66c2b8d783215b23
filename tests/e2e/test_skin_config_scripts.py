#!/usr/bin/env python3
"""A script package reads the skin settings' defaults through kel.SkinRenderConfig, sets
them and reads them back; its log lines are compared."""
import os
import unittest

from script_package import ScriptPackage

HERE = os.path.dirname(os.path.abspath(__file__))

EXPECTED = [
    "version 5204",
    "rate 30 shadow true 160 0.5",
    "shadow colour 0 0 0 0.30",
    "mesh /skin flow EffectSystem/Texture/ preload 0",
    "light 1 (0, 0, 1) (0, 0, 1) 2",
    "light 3 (1, 0, 0) (1, 0, 0) 2",
    "set 20 false /body 7 false 0.25 0.5 0.75 1",
    "light 2 (0.5, 0.5, 0) 16 (0, 0, 1)",
    "preload stand,run",
]


class SkinConfigScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-skin-", os.path.join(HERE, "skin_config_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_settings_are_read_and_written_from_scripts(self):
        result, _, logs = self.package.run_frames(2)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
