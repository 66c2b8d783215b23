#!/usr/bin/env python3
"""The output a developer reads: a script's print reaches a pipe as it is printed, so a run killed
in an endless loop keeps what it said before; a game of a Main alone starts with no line about
scripts it does not have beyond one that says they are optional, and no line of the stand-ins'
that means nothing to it."""
import os
import select
import subprocess
import tempfile
import time
import unittest

from script_package import BIN, GXPACK


def pack(folder, scripts):
    sources = os.path.join(folder, "src")
    bundle = os.path.join(folder, "bundle")
    os.makedirs(sources)
    os.makedirs(bundle)
    for name, text in scripts.items():
        with open(os.path.join(sources, name), "w") as f:
            f.write(text)
    subprocess.run([GXPACK, sources, os.path.join(bundle, "PelvarnS_arm64")], check=True, stdout=subprocess.DEVNULL)
    return bundle


class LogOutput(unittest.TestCase):
    def test_a_print_reaches_the_pipe_before_the_run_is_killed(self):
        with tempfile.TemporaryDirectory(prefix="vostel-e2e-print-") as work:
            bundle = pack(work, {"Main.lua": 'print("before the endless loop")\nwhile true do end\n'})
            # A killed run cannot remove its temporary folder: it makes it where this test cleans up.
            temporary = os.path.join(work, "tmp")
            os.makedirs(temporary)
            env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(work, "data"), VOSTEL_BUNDLE_DIR=bundle,
                       TMPDIR=temporary)
            run = subprocess.Popen([BIN, "--headless", "--frames", "10"], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
            said = b""
            try:
                deadline = time.monotonic() + 120
                while b"before the endless loop\n" not in said and time.monotonic() < deadline:
                    ready, _, _ = select.select([run.stdout], [], [], deadline - time.monotonic())
                    if not ready:
                        break
                    chunk = os.read(run.stdout.fileno(), 4096)
                    if not chunk:
                        break
                    said += chunk
                # Still in the loop: what it printed came through the pipe while it ran.
                self.assertIsNone(run.poll())
            finally:
                run.kill()
                run.wait()
                run.stdout.close()
            self.assertIn(b"before the endless loop\n", said)

    def test_a_game_of_a_main_alone_starts_without_noise(self):
        with tempfile.TemporaryDirectory(prefix="vostel-e2e-quiet-") as work:
            bundle = pack(work, {"Main.lua": 'print("the game speaks")\n'})
            env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(work, "data"), VOSTEL_BUNDLE_DIR=bundle)
            result = subprocess.run([BIN, "--headless", "--frames", "2"], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, timeout=240)
            self.assertEqual(result.returncode, 0, result.stdout)
            lines = result.stdout.splitlines()
            self.assertIn("the game speaks", lines)
            self.assertIn("vostel: optional entry scripts not in this game, passed over: Agent, CodeRename", lines)
            self.assertIn("vostel: oru>>>初始化成功 (the channel SDK is ready: sign-in and payment go through it)",
                          lines)
            for noise in ("can not get file data", "not found", "init result", "app version changed"):
                self.assertNotIn(noise, result.stdout)


if __name__ == "__main__":
    unittest.main()
