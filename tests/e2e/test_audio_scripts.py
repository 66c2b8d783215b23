#!/usr/bin/env python3
"""Script packages drive the audio engines in vostel --headless: gxexp.AudioEngine
(preload with a handler, a play that ends and reports once, the play policy's fields) and
gx.SimpleAudioEngine (effects, music, volumes)."""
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

SIMPLE_MAIN = r"""
local tone = os.getenv("VOSTEL_TEST_TONE")
local audio = gx.SimpleAudioEngine:getInstance()
LuaLog("idle volume " .. audio:getEffectsVolume())
local effect = audio:playEffect(tone)
LuaLog("effect " .. tostring(effect ~= 0xFEEDBAB and effect ~= 0xFEEDFAC))
LuaLog("missing " .. tostring(audio:playEffect("missing.wav") == 0xFEEDBAB))
audio:setEffectsVolume(1.4)
LuaLog("effects volume " .. audio:getEffectsVolume())
audio:playBackgroundMusic(tone, true)
LuaLog("music " .. tostring(audio:isBackgroundMusicPlaying()))
local frames = 0
gx.Director:getInstance():getScheduler():scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 30 then
        -- Looping music is still on well after the tone's length.
        LuaLog("still playing " .. tostring(audio:isBackgroundMusicPlaying()))
        audio:stopBackgroundMusic()
        LuaLog("stopped " .. tostring(not audio:isBackgroundMusicPlaying()))
        gx.SimpleAudioEngine["end"](gx.SimpleAudioEngine)
        LuaLog("done")
        local director = gx.Director:getInstance()
        director["end"](director)
    end
end, 0.02, false)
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

    # Packs the main script, runs vostel on it with a 0.2 s tone, and returns the script's
    # log lines and the whole output.
    def run_main(self, main):
        tone = os.path.join(self.tmp, "tone.ogg")
        subprocess.run(["sox", "-q", "-r", "22050", "-c", "1", "-n", tone, "synth", "0.2", "sine", "440"],
                       check=True)
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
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
        return logs, result.stdout

    def test_scripts_preload_play_and_hear_the_end(self):
        logs, output = self.run_main(MAIN)
        # A missing file is answered before the call returns, and so is a file a worker has
        # already decoded when the handler is added.
        handled = ["preloaded true", "playing true"]
        returned = ["preload returned true", "missing false"]
        ended = ["finished true true", "profile 2 0", "done"]
        self.assertIn(logs, [returned + handled + ended, handled + returned + ended], output)

    def test_scripts_play_effects_and_music_through_the_simple_engine(self):
        logs, output = self.run_main(SIMPLE_MAIN)
        self.assertEqual(logs, [
            # Nothing below is made before a file is named.
            "idle volume 0",
            "effect true",
            "missing true",
            "effects volume 1",
            "music true",
            "still playing true",
            "stopped true",
            "done",
        ], output)


if __name__ == "__main__":
    unittest.main()
