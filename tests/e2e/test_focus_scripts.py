#!/usr/bin/env python3
"""A script package with rows of buttons and a text field in a column and a focus
listener: direction keys and taps from the command line move the focus, and a clone of the
listener, made before its source is removed and collected, goes on logging."""
import os
import unittest

from script_package import ScriptPackage

HERE = os.path.dirname(os.path.abspath(__file__))

LOGS = [
    "gx.EventListenerFocus:registerScriptHandler has wrong number of arguments: 0, was expecting 1\\n",
    "invalid 'self' in function 'tolua_gx_EventListenerFocus_registerScriptHandler'\\ngx.EventListenerFocus:registerScriptHandler called on gx.EventListenerKeyboard, not a gx.EventListenerFocus (Main:62)",
    "gx.EventListenerFocus:clone has wrong number of arguments: 1, was expecting 0\\n",
    "focus nil b11 gxui.Button",
    # Right along the first row, down into the second row at the button under the focused
    # one, down to the field, up to the button nearest the field, left.
    "focus b11 b12 gxui.Button",
    "b13 at 480 490",
    "focus b12 b22 gxui.Button",
    "focus b22 field gxui.TextField",
    "focus field b22 gxui.Button",
    "focus b22 b21 gxui.Button",
    "cloned gx.EventListenerFocus",
    # Through the clone: a tap on b13 moves the focus once (the second tap on it changes
    # nothing); right and up have nowhere to go; down enters the second row under b13.
    "focus b21 b13 gxui.Button",
    "focus b13 b23 gxui.Button",
]


class FocusScripts(unittest.TestCase):
    def test_keys_and_taps_move_the_focus(self):
        package = ScriptPackage("vostel-e2e-focus-", os.path.join(HERE, "focus_scripts", "Main.lua"))
        self.addCleanup(package.close)
        result, _, logs = package.run_frames(16, args=[
            "--key", "2:right", "--key", "3:down", "--key", "4:down", "--key", "5:up", "--key", "6:left",
            "--tap", "9:480,150", "--key", "10:right", "--tap", "11:480,150", "--key", "12:up",
            "--key", "13:down"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, LOGS, result.stdout)


if __name__ == "__main__":
    unittest.main()
