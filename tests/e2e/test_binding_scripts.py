#!/usr/bin/env python3
"""A script package calls the hand-written functions of the file layer, the event
listeners, the engine additions, the float action and the texture cache under vostel
--headless, with a tap and a key from the command line; its log lines are compared."""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_action_scripts import write_png  # noqa: E402

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))

PROPERTIES = """game
{
    title = Vostel
    speed = 3
}
"""

EXPECTED = [
    "data 3 65 0 66",
    "text A",
    "missing nil []",
    "tree string 1,string 2,string 3 tree/a.txt,tree/b.txt,tree/sub/",
    "visitor released true",
    "recursive string 1,string 2,string 3,string 4 tree/a.txt,tree/b.txt,tree/sub/,tree/sub/c.txt",
    # The link to the folder itself is listed as a folder and not entered.
    "loop string 1,string 2 loop/back/,loop/x.txt",
    "no folder true",
    "four arguments false",
    "store true gx.UserDefault",
    "invalid 'self' in function 'tolua_gx_FileUtils_getDataFromFile'\\ngx.FileUtils:getDataFromFile called on nil, not a gx.FileUtils (call it with ':') (Main:68)",
    "gx.FileUtils:getStringFromFile has wrong number of arguments: 1, was expecting 1\\n",
    "gx.FileUtils:getDataFromFile has wrong number of arguments: 0, was expecting 1\\n",
    "gx.UserDefault:getInstance has wrong number of arguments: 1, was expecting 0\\n",
    "platform 4 true true",
    "invalid 'cobj' in function 'lua_gx_Application_isIOS64bit': gx.Application:isIOS64bit called on nil, not a gx.Application (call it with ':') (Main:76)",
    "gx.Application:is64BitIOSDevice has wrong number of arguments: 1, was expecting 0 \\n",
    "gx.GLView:getAllTouches has wrong number of arguments: 1, was expecting 0 \\n",
    "properties gx.Properties [] game Vostel 3",
    "missing properties nil",
    "gx.Properties:createNonRefCounted has wrong number of arguments: 0, was expecting 1\\n ",
    "invalid arguments in function 'lua_gx_Properties_createNonRefCounted'",
    "reverse gx.ReverseTime",
    "spherical 1 0 0",
    "gx.OrbitCamera:sphericalRadius has wrong number of arguments: 1, was expecting 3 \\n",
    "invalid 'cobj' in function 'lua_gx_ActionCamera_reverse': gx.ActionCamera:reverse called on nil, not a gx.ActionCamera (call it with ':') (Main:98)",
    "invalid arguments in function 'tolua_gx_ActionFloat_create'",
    "gx.ActionFloat:create has wrong number of arguments: 3, was expecting 4\\n ",
    # A missing file answers at once.
    "no image nil",
    "images kept while loading true false",
    "gx.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, was expecting 2\\n",
    "invalid 'self' in function 'tolua_gx_TextureCache_addImageAsync'\\ngx.TextureCache:addImageAsync called on nil, not a gx.TextureCache (call it with ':') (Main:118)",
    "replaced true false",
    # A type the keyboard listener does not take is refused.
    "gx.EventListenerKeyboard:registerScriptHandler: argument 2 ('type') is 40, a handler type "
    "gx.EventListenerKeyboard does not take; it takes 38 (key pressed) or 39 (key released) (Main:130)",
    "refused true",
    "clone gx.EventListenerKeyboard 2",
    "gx.EventListenerKeyboard:registerScriptHandler has wrong number of arguments: 1, was expecting 2\\n",
    "swallow clone true",
    "bare gx.EventListenerTouchOneByOne false false",
    "invalid 'self' in function 'tolua_gx_EventListenerTouchOneByOne_clone'\\ngx.EventListenerTouchOneByOne:clone called on nil, not a gx.EventListenerTouchOneByOne (call it with ':') (Main:167)",
    "gx.EventListenerTouchOneByOne:clone has wrong number of arguments: 1, was expecting 0\\n",
    "bare all false",
    "gx.EventListenerMouse:registerScriptHandler: argument 2 ('type') is 52, a handler type gx.EventListenerMouse "
    "does not take; it takes 48 (mouse down), 49 (up), 50 (move) or 51 (scroll) (Main:183)",
    "mouse 52 true",
    "mouse clone gx.EventListenerMouse 2",
    "gx.EventListenerMouse:registerScriptHandler has wrong number of arguments: 1, was expecting 2\\n",
    "invalid 'self' in function 'tolua_gx_EventListenerMouse_registerScriptHandler'\\ngx.EventListenerMouse:"
    "registerScriptHandler called on nil, not a gx.EventListenerMouse (call it with ':') (Main:188)",
    "gx.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\\n",
    "sent gx.EventCustom script_ping",
    "gx.EventDispatcher:dispatchCustomEvent has wrong number of arguments: 2, was expecting 1 \\n",
    "acceleration gx.EventListenerAcceleration",
    "gx.EventListenerAcceleration:create has wrong number of arguments: 0, was expecting 1\\n",
    # Frames.
    "custom gx.EventCustom director_after_update",
    "source gone invalid 'self' in function 'tolua_gx_EventListenerKeyboard_clone'\\ngx.EventListenerKeyboard:clone "
    "called on a freed gx.EventListenerKeyboard, which is gone (Main:216)",
    "began 1 gx.Touch gx.EventTouch",
    "watcher saw tap 1",
    "touches began 1 gx.Touch gx.EventTouch 1 gx.Touch",
    "claimed by true",
    "claimed by 1",
    "claimed by 2.5",
    "claimed by '1'",
    "touches ended 1",
    "pressed 6 gx.EventKeyboard",
    "released 6 gx.EventKeyboard",
    "began 2 gx.Touch gx.EventTouch",
    "claimed by true",
    "claimed by 1",
    "claimed by 2.5",
    "claimed by '1'",
    "steps 0 2.5 5 7.5 10",
    "updates 0",
    "image gx.Texture2D 2 3",
    "images released false false",
]


class BindingScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-bindings-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def make_fixture(self, root):
        def write(relative, data):
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        write("nul.bin", b"A\x00B")
        write("tree/a.txt", b"a")
        write("tree/b.txt", b"b")
        write("tree/sub/c.txt", b"c")
        write("loop/x.txt", b"x")
        os.symlink("../loop", os.path.join(root, "loop", "back"))
        write("game.properties", PROPERTIES.encode())
        write_png(os.path.join(root, "dot.png"), 2, 3, [[255, 0, 0, 255] * 2] * 3)

    def test_bindings_answer_and_fail_as_scripts_expect(self):
        bundle = os.path.join(self.tmp, "bundle")
        sources = os.path.join(self.tmp, "src")
        data = os.path.join(self.tmp, "data")
        os.makedirs(bundle)
        os.makedirs(sources)
        self.make_fixture(os.path.join(data, "Documents", "fixture"))
        with open(os.path.join(bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        shutil.copy(os.path.join(HERE, "binding_scripts", "Main.lua"), sources)
        for name in ("Agent.lua", "CodeRename.lua"):
            open(os.path.join(sources, name), "w").close()
        subprocess.run([GXPACK, sources, os.path.join(bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, VOSTEL_DATA_ROOT=data, VOSTEL_BUNDLE_DIR=bundle)
        result = subprocess.run([BIN, "--headless", "--frames", "40", "--dt", "0.025", "--tap", "5:480,320",
                                 "--key", "7:back", "--tap", "8:100,100"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
