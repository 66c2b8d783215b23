#!/usr/bin/env python3
"""The program's ordinary end after a script used what lives for the whole process: the simple
audio engine (one preloaded effect) and a 3D sprite the script kept. The game's services and
the script state end before the static objects they reach go: status 0 and nothing from the
sanitizers."""
import os
import subprocess
import tempfile
import unittest

from script_package import ScriptPackage, assert_ran_clean

END = """
local director = gx.Director:getInstance()
director["end"](director)
"""

SCRIPTS = {
    "a preloaded effect": """
gx.SimpleAudioEngine:getInstance():preloadEffect(os.getenv("END_TONE"))
""",
    "a kept 3D sprite": """
local sprite = gx.Sprite3D:create(os.getenv("END_MODEL"))
sprite:retain()
""",
}


class ProgramEnd(unittest.TestCase):
    def test_the_end_after_process_wide_services_were_used(self):
        with tempfile.TemporaryDirectory(prefix="vostel-e2e-end-") as tmp:
            tone = os.path.join(tmp, "tone.wav")
            subprocess.run(["sox", "-q", "-r", "22050", "-c", "1", "-n", tone, "synth", "0.2", "sine", "440"],
                           check=True)
            model = os.path.join(tmp, "triangle.obj")
            with open(model, "w") as f:
                f.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n")
            for name, script in SCRIPTS.items():
                with self.subTest(name):
                    main = os.path.join(tmp, "Main.lua")
                    with open(main, "w") as f:
                        f.write(script + 'LuaLog("used")\n' + END)
                    package = ScriptPackage("vostel-e2e-end-", main)
                    try:
                        result, _, logs = package.run_frames(10, {"END_TONE": tone, "END_MODEL": model})
                    finally:
                        package.close()
                    assert_ran_clean(self, result)
                    self.assertEqual(logs, ["used"], result.stdout)


if __name__ == "__main__":
    unittest.main()
