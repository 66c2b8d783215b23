#!/usr/bin/env python3
"""A script package drives gxexp.AudioEngine in vostel --headless: preload with a
handler, a play that ends and reports once, and the play policy's fields."""
import os
import plistlib
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")

MAIN = r"""
local tone = os.getenv("VOSTEL_TEST_TONE")
local engine = gxexp.AudioEngine
local function done()
    LuaLog("done")
    local director = gx.Director:getInstance()
    director["end"](director)
end
local back = engine:preload(tone, function(ok)
    LuaLog("preloaded " .. tostring(ok))
    local id = engine:play2d(tone)
    LuaLog("playing " .. tostring(id >= 0))
    engine:setFinishCallback(id, function(finished, path)
        LuaLog("finished " .. tostring(finished == id) .. " " .. tostring(path == tone))
        local profile = engine:getDefaultProfile()
        profile.maxInstances = 2
        LuaLog("profile " .. profile.maxInstances .. " " .. profile.minDelay)
        done()
    end)
end)
LuaLog("preload returned " .. tostring(back == engine))
engine:preload("missing.ogg", function(ok) LuaLog("missing " .. tostring(ok)) end)
"""


class AudioScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-audio-")
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_scripts_preload_play_and_hear_the_end(self):
        tone = os.path.join(self.tmp, "tone.ogg")
        subprocess.run(["sox", "-q", "-r", "22050", "-c", "1", "-n", tone, "synth", "0.2", "sine", "440"],
                       check=True)
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", MAIN)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=self.bundle,
                   VOSTEL_TEST_TONE=tone, ALSOFT_DRIVERS="null")
        result = subprocess.run([BIN, "--headless", "--seconds", "30"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=120, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        self.assertEqual(logs, [
            "preload returned true",
            # A missing file is answered before the call returns.
            "missing false",
            "preloaded true",
            "playing true",
            "finished true true",
            "profile 2 0",
            "done",
        ], result.stdout)


if __name__ == "__main__":
    unittest.main()
