#!/usr/bin/env python3
"""A script package loads a model again while "gx.Animate3D" plays on it, and keeps a bone's
attach node after its sprite is gone: the action goes on with the new model's bones, the kept
node stays where its bone last was, and the sanitized program reports nothing."""
import os
import sys
import unittest

from script_package import SOURCE_DIR, ScriptPackage

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
import model_writer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class ModelReloadScripts(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-model-reload-", os.path.join(HERE, "model_reload_scripts", "Main.lua"))
        files = dict(model_writer.arm_model())
        files["arm.c3b"] = model_writer.arm_binary()
        for name, data in files.items():
            with open(os.path.join(self.package.bundle, name), "wb") as f:
                f.write(data)

    def tearDown(self):
        self.package.close()

    def test_reload_under_a_running_action_and_a_kept_attach_node(self):
        result, _, logs = self.package.run_frames(32)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertNotIn("AddressSanitizer", result.stdout)
        self.assertNotIn("runtime error:", result.stdout)
        # The arm's bones run along x one unit apart: the tip's rest place is x 7.
        self.assertEqual(logs, [
            "reloaded true 8",
            "arm gone true",
            "kept parent nil",
            "kept at 7.00 0.00 0.00",
            "new model moves true false",
            "kept at 7.00 0.00 0.00",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
