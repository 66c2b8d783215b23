#!/usr/bin/env python3
"""README.md's "A first game" section, followed as written: its scripts and its commands are read
from the README itself (the blocks after the "first-game" marks), so the section cannot drift
from what the engine does."""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_frame_loop import read_png  # noqa: E402

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")

MARK = re.compile(r"^<!-- first-game (file: (?P<path>\S+)|run) -->\n```[a-z]*\n(?P<body>.*?)^```$",
                  re.MULTILINE | re.DOTALL)


def first_game_blocks():
    """The section's files (path, text) and its commands, in the README's order."""
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    files, commands = [], []
    for match in MARK.finditer(readme):
        if match.group("path"):
            files.append((match.group("path"), match.group("body")))
        else:
            commands.append(match.group("body"))
    return files, commands


def as_built_here(command):
    """The README's command with the programs of `make run` (build/run) taken from this build."""
    command = command.replace("\\\n", " ")
    command = command.replace("build/run/tools/gxpack", shlex.quote(os.path.join(BINARY_DIR, "tools", "gxpack")))
    return command.replace("build/run/vostel", shlex.quote(BIN))


class FirstGame(unittest.TestCase):
    def test_the_readme_section_starts_its_game_and_the_tap_reaches_it(self):
        files, commands = first_game_blocks()
        self.assertEqual([path for path, _ in files], ["first/scripts/Agent.lua", "first/scripts/Main.lua"])
        self.assertEqual(len(commands), 1, "one block of commands to run")
        with tempfile.TemporaryDirectory(prefix="vostel-e2e-first-") as work:
            for path, text in files:
                os.makedirs(os.path.join(work, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(work, path), "w", encoding="utf-8") as f:
                    f.write(text)
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env["VOSTEL_DATA_ROOT"] = os.path.join(work, "data")
            result = subprocess.run(["bash", "-euo", "pipefail", "-c", as_built_here(commands[0])], cwd=work,
                                    env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                    timeout=300)
            self.assertEqual(result.returncode, 0, result.stdout)
            lines = result.stdout.splitlines()
            # What the section says the run prints, in its order.
            self.assertIn("first game started", lines)
            self.assertIn("tap 1 at 480,320", lines)
            self.assertLess(lines.index("first game started"), lines.index("tap 1 at 480,320"))
            self.assertEqual([line for line in lines if line.startswith("script error:")], [])
            self.assertEqual(lines[-1], "script errors: 0", "the section's count line ends the run")
            for noise in ("not found", "can not get file data", "init result"):
                self.assertNotIn(noise, result.stdout)
            width, height, rows = read_png(os.path.join(work, "first", "frame.png"))
            self.assertEqual((width, height), (960, 640))
            # The label's white letters stand on the cleared frame.
            bright = sum(1 for row in rows for i in range(0, len(row), 4) if min(row[i:i + 3]) > 200)
            self.assertGreater(bright, 100, "the label is drawn")


if __name__ == "__main__":
    unittest.main()
