#!/usr/bin/env python3
"""A script package hands a node to gx.Sequence:create, an object of another class as self to
the scheduler, menu, console and audio profile functions, and logs the errors under vostel
--headless; the run goes on, the working calls still work, and no sanitizer speaks."""
import os
import unittest

from script_package import ScriptPackage, assert_ran_clean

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


class BindingRefusals(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-refusals-", os.path.join(HERE, "binding_refusal_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_wrong_classes_are_refused_and_the_run_goes_on(self):
        # 30 frames of 1/60 s: half a second of game time, the actions' and timers' whole span.
        result, _, logs = self.package.run_frames(30)
        assert_ran_clean(self, result)
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
