#!/usr/bin/env python3
"""What `make run` does without a display: scripts/run.sh starts the demo server and the fake
account server, plays the demo headless for three seconds, writes the last frame and stops
both servers."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_frame_loop import read_png  # noqa: E402

BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")


class RunScript(unittest.TestCase):
    def test_headless_run_plays_the_demo_beside_both_servers_and_writes_the_last_frame(self):
        with tempfile.TemporaryDirectory(prefix="vostel-e2e-run-") as work:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env["VOSTEL_DATA_ROOT"] = os.path.join(work, "data")
            result = subprocess.run(
                [os.path.join(SOURCE_DIR, "scripts", "run.sh"), os.path.abspath(BINARY_DIR)],
                cwd=work, env=env, capture_output=True, text=True, timeout=240)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("run: demo server on 127.0.0.1:", result.stdout)
            self.assertIn("run: account server on ", result.stdout)
            self.assertIn("run: no DISPLAY; running headless for 3 seconds", result.stdout)
            width, height, rows = read_png(os.path.join(work, "out", "last-frame.png"))
            self.assertEqual((width, height), (960, 640))
            colours = {bytes(row[i:i + 3]) for row in rows[::16] for i in range(0, len(row), 4 * 16)}
            self.assertGreater(len(colours), 20, "the title is drawn, not a cleared frame")
            # Both servers are gone with the script: nothing holds the run's folder open.
            leftover = subprocess.run(["pgrep", "-f", "account_server.py .* " + env["VOSTEL_DATA_ROOT"] + "$"],
                                      capture_output=True, text=True)
            self.assertEqual(leftover.stdout.strip(), "", "the account server outlives the run")


if __name__ == "__main__":
    unittest.main()
