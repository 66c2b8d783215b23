#!/usr/bin/env python3
"""Whole-program runs of the user-system bridge and the device-status services: a script
package registers its handlers, logs in and buys while the channel SDK stand-in answers from
the run's answer script; another listens for injected network states, life-cycle changes,
memory warnings and status-bar turns, and reads the device identifiers over two data folders."""
import os
import re
import unittest

from script_package import ScriptPackage

HERE = os.path.dirname(os.path.abspath(__file__))
ANSWERS = "token=t-secret-1;uid=u-77;order=chan-9;pay=-401"


class UserSystem(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-usersystem-", os.path.join(HERE, "user_system", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_handlers_hear_login_purchase_and_logout(self):
        result, _, logs = self.package.run_frames(2, {"VOSTEL_CHANNEL_ANSWERS": ANSWERS})
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, [
            "type UserSystemManager inited true channel ",
            # The second registration replaced the first login handler.
            "login handler common drovik true true true",
            "purchase handler -2",
            "logined false",
            "logined true",
            "logout handler 0",
            "logined false",
        ], result.stdout)
        # The SDK started at launch, before any handler was there to hear it.
        self.assertIn("oru>>>初始化成功", result.stdout)
        self.assertIn("alert: 提示: extraAPI param msg error2!", result.stdout)
        for secret in ("t-secret-1", "u-77", "chan-9", "o-1", "pay.example.com"):
            self.assertNotIn(secret, result.stdout)

    def test_a_failed_init_alerts_and_a_bad_answer_script_stops_the_run(self):
        result, _, logs = self.package.run_frames(1, {"VOSTEL_CHANNEL_ANSWERS": "init=-3;login=-1"})
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("alert: 提示: 初始化失败，请检查手机网络，并重启游戏", result.stdout)
        self.assertEqual(result.stdout.count("alert: 提示: sdk not inited！"), 2)
        self.assertNotIn("login handler common drovik true true true", logs)

        result, _, _ = self.package.run_frames(1, {"VOSTEL_CHANNEL_ANSWERS": "pay=soon"})
        self.assertEqual(result.returncode, 2, result.stdout)
        self.assertIn("VOSTEL_CHANNEL_ANSWERS", result.stdout)


class DeviceStatus(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-device-", os.path.join(HERE, "device_status", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_listeners_hear_injected_changes_once_each(self):
        simulate = "offline,wifi,wifi,memwarn,background,foreground,orientation:3,orientation:4,cellular"
        result, _, logs = self.package.run_frames(12, args=("--simulate", simulate))
        self.assertEqual(result.returncode, 0, result.stdout)
        start = next(line for line in logs if line.startswith("net start "))
        # The launch becomes active after the scripts ran.
        expected = ["life 2"] + ([] if start == "net start 0" else ["net 0 0"])
        expected += [
            "net 1 1",
            "memory warning 0",
            "life 1",  # the background from active resigns first
            "life 4",
            "life 3",
            "life 2",
            "turn 4",  # the stored orientation 3 calls nothing
            "net 2 2",
        ]
        self.assertIn("orientation 3", logs)
        self.assertIn("device arm true 1 1.0 true", logs)
        self.assertIn("gpu true true", logs)
        events = [line for line in logs if line.startswith(("net ", "memory", "life", "turn"))
                  and not line.startswith("net start")]
        self.assertEqual(events, expected, result.stdout)

    def test_identifiers_are_kept_per_data_folder(self):
        def ids(data):
            result, _, logs = self.package.run_frames(1, {"VOSTEL_DATA_ROOT": data})
            self.assertEqual(result.returncode, 0, result.stdout)
            line = next(line for line in logs if line.startswith("ids "))
            vendor, advertising = line.split()[1:]
            for identifier in (vendor, advertising):
                self.assertRegex(identifier, r"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
            self.assertNotEqual(vendor, advertising)
            return vendor, advertising

        first = os.path.join(self.package.tmp, "first")
        self.assertEqual(ids(first), ids(first))
        self.assertNotEqual(ids(first), ids(os.path.join(self.package.tmp, "second")))


if __name__ == "__main__":
    unittest.main()
