#!/usr/bin/env python3
"""A script package run with LUA_PATH and LUA_CPATH pointing nowhere still has the global
"cjson", LuaSocket's script modules, script components and blend functions set from the
script; the blend shows in a golden frame."""
import os
import shutil
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(SOURCE_DIR, "tests", "data", "golden", "scripting", "blend-additive.png")
TOLERANCE = 3


class ScriptModules(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-modules-", os.path.join(HERE, "script_modules", "Main.lua"))
        shutil.copy(os.path.join(HERE, "script_modules", "brain.lua"), self.package.bundle)

    def tearDown(self):
        self.package.close()

    def test_modules_come_from_the_program_not_the_machine(self):
        nowhere = os.path.join(self.package.tmp, "nowhere")
        result, shot, logs = self.package.run_frames(3, {"LUA_PATH": nowhere + "/?.lua",
                                                         "LUA_CPATH": nowhere + "/?.so"})
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, [
            "cjson table true",
            "round trip vostel 3 3",
            "socket function a%20b function function",
            "blend 1 1",
            "component enter gx.ComponentLua brain gx.LayerColor",
        ], result.stdout)

        assert_matches_golden(self, shot, GOLDEN, TOLERANCE)

if __name__ == "__main__":
    unittest.main()
