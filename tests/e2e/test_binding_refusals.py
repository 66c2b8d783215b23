#!/usr/bin/env python3
"""A script package hands a node to gx.Sequence:create, an object of another class as self to
the scheduler, menu, console and audio profile functions, and logs the errors under vostel
--headless; the run goes on, the working calls still work, and no sanitizer speaks."""
import os
import plistlib
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))

EXPECTED = [
    "error in function 'tolua_gx_Sequence_create'.\\n     argument #3 is 'gx.Node'; "
    "'gx.FiniteTimeAction' expected.\\n",
    "error in function 'tolua_gx_Spawn_create'.\\n     argument #2 is array of 'table'; "
    "array of 'gx.FiniteTimeAction' expected.\\n",
    "invalid 'self' in function 'tolua_gx_Scheduler_scheduleScriptFunc'\\n",
    "invalid 'self' in function 'lua_gx_Menu_alignItemsInRows'\\n",
    "invalid 'cobj' in function 'lua_gx_Console_addCommand'",
    "invalid 'self' in function 'lua_get_AudioProfile_name'\\n",
    "menu 40",
    "steps gx.Node",
]

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class BindingRefusals(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-refusals-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_wrong_classes_are_refused_and_the_run_goes_on(self):
        bundle = os.path.join(self.tmp, "bundle")
        sources = os.path.join(self.tmp, "src")
        os.makedirs(bundle)
        os.makedirs(sources)
        os.makedirs(os.path.join(self.tmp, "data"))
        with open(os.path.join(bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        shutil.copy(os.path.join(HERE, "binding_refusal_scripts", "Main.lua"), sources)
        for name in ("Agent.lua", "CodeRename.lua"):
            open(os.path.join(sources, name), "w").close()
        subprocess.run([GXPACK, sources, os.path.join(bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=bundle)
        result = subprocess.run([BIN, "--headless", "--frames", "20", "--dt", "0.025"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
