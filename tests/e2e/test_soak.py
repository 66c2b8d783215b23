#!/usr/bin/env python3
"""Two minutes of the demo under faults (scripts/soak.py --short): seeded random input, soft
restarts during a scene transition and during the news download, a memory warning and a server
that drops for a while. Fails on a sanitizer report, a
script error, a reconnect that never came, a wrong counter or a count that grows at every
sample. The seed is fixed so a failure replays the same way."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")
SEED = 20261215


class ShortSoak(unittest.TestCase):
    def test_two_minutes_under_faults(self):
        out = tempfile.mkdtemp(prefix="vostel-soak-")
        try:
            run = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "scripts", "soak.py"), BINARY_DIR,
                                  "--short", "--minutes", "2", "--stats-every", "15", "--seed", str(SEED),
                                  "--out", out], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            report = run.stdout
            if run.returncode != 0:
                with open(os.path.join(out, "vostel.stderr"), errors="replace") as f:
                    report += "\n--- vostel.stderr (end)\n" + f.read()[-4000:]
            self.assertEqual(run.returncode, 0, report)
            self.assertIn("soak: passed", report)
            self.assertIn("server dropped", report)
        finally:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
