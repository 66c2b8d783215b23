#!/usr/bin/env python3
"""Simulated life-cycle calls of a whole-program run: forwards and custom events in order."""
import os
import shutil
import subprocess
import tempfile
import unittest

BIN = os.environ.get("VOSTEL_BIN", "vostel")


def call(selector, *events):
    """One life-cycle call: the SDK first, the shell's custom events, the user system last."""
    return (["vostel: channel sdk: " + selector] + ["event " + e for e in events] +
            ["vostel: user system: " + selector])


class Lifecycle(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_vostel(self, args):
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"))
        return subprocess.run([BIN, "--headless", "--trace"] + args, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=240, env=env)

    def forwards(self, output):
        lines = output.splitlines()
        start = lines.index("launch: application run")
        return [line for line in lines[start:]
                if line.startswith(("vostel: channel sdk: ", "vostel: user system: ", "event "))]

    def test_simulated_calls_reach_sdk_events_and_user_system_in_order(self):
        result = self.run_vostel(["--frames", "12", "--simulate", "resign,active,background,foreground,memwarn"])
        self.assertEqual(result.returncode, 0, result.stdout)
        expected = (
            call("applicationDidBecomeActive:", "US_APP_DID_BECOME_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 2")  # launch
            + call("applicationWillResignActive:", "US_APP_WILL_RESIGN_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 1")
            + call("applicationDidBecomeActive:", "US_APP_DID_BECOME_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 2")
            # the background from active resigns first
            + call("applicationWillResignActive:", "US_APP_WILL_RESIGN_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 1")
            + call("applicationDidEnterBackground:", "DEVICE_LIFECYCLE_CHANGED 4")
            # the foreground becomes active after it
            + call("applicationWillEnterForeground:", "DEVICE_LIFECYCLE_CHANGED 3")
            + call("applicationDidBecomeActive:", "US_APP_DID_BECOME_ACTIVE", "DEVICE_LIFECYCLE_CHANGED 2")
            # a memory warning is not forwarded
            + ["event DEVICE_RECEIVE_MEMORY_WARNING"]
            + ["vostel: channel sdk: applicationWillTerminate:", "vostel: user system: applicationWillTerminate:"])
        self.assertEqual(self.forwards(result.stdout), expected)
        # Ticks 1 (resign) and 3 (background) draw nothing.
        self.assertIn("run ended: 10 frames drawn", result.stdout)

    def test_run_ending_in_the_background_still_ends_with_status_0(self):
        result = self.run_vostel(["--frames", "5", "--simulate", "background"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("run ended: 0 frames drawn", result.stdout)


if __name__ == "__main__":
    unittest.main()
