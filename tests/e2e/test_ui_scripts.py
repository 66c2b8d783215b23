#!/usr/bin/env python3
"""A script package builds widgets under vostel --headless, installs touch and click
listeners and uses the layout parameter's margin table; taps on the widget and beside it
come from the command line, and the log lines are compared."""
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
    "margin 12.5 0 0 0",
    "margin 1 2 3 4",
    "parameter gxui.LinearLayoutParameter 1",
    "'addTouchEventListener' function of Widget has wrong number of arguments: 0, was expecting 1\\n",
    "'addClickEventListener' function of Widget has wrong number of arguments: 2, was expecting 1\\n",
    "'setMargin' function of LayoutParameter has wrong number of arguments: 0, was expecting 1\\n",
    "'getMargin' function of LayoutParameter has wrong number of arguments: 1, was expecting 0\\n",
    "invalid 'self' in function 'lua_gx_Widget_addClickEventListener'\\ngxui.Widget:addClickEventListener called on gxui.LinearLayoutParameter, not a gxui.Widget (Main:55)",
    # Frame 2: the widget nothing kept is gone.
    "invalid 'self' in function 'lua_gx_Widget_addTouchEventListener'\\ngxui.Widget:addTouchEventListener called on a freed gxui.Widget, which is gone (Main:64)",
    "invalid 'self' in function 'lua_gx_Widget_addClickEventListener'\\ngxui.Widget:addClickEventListener called on a freed gxui.Widget, which is gone (Main:65)",
    "invalid 'cobj' in function 'lua_gxui_Widget_setLayoutParameter': gxui.Widget:setLayoutParameter called on a freed gxui.Widget, which is gone (Main:66)",
    # The tap on the widget: its phases in order, then the click once; the tap beside it
    # gives nothing.
    "touch gxui.Widget button 0",
    "touch gxui.Widget button 2",
    "click gxui.Widget button",
]


class UiScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-ui-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_widget_listeners_and_margins(self):
        bundle = os.path.join(self.tmp, "bundle")
        sources = os.path.join(self.tmp, "src")
        data = os.path.join(self.tmp, "data")
        os.makedirs(bundle)
        os.makedirs(sources)
        with open(os.path.join(bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        shutil.copy(os.path.join(HERE, "ui_scripts", "Main.lua"), sources)
        for name in ("Agent.lua", "CodeRename.lua"):
            open(os.path.join(sources, name), "w").close()
        subprocess.run([GXPACK, sources, os.path.join(bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, VOSTEL_DATA_ROOT=data, VOSTEL_BUNDLE_DIR=bundle)
        result = subprocess.run([BIN, "--headless", "--frames", "12", "--dt", "0.025", "--tap", "5:480,320",
                                 "--tap", "8:100,100"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
