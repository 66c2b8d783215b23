#!/usr/bin/env python3
"""Whole-program run of the local notifications: the script package's handler, called as
the application resigns active, adds notifications and schedules them; the trace lists
what the platform holds, and becoming active again cancels it all."""
import datetime
import os
import re
import unittest
import zoneinfo

from script_package import ScriptPackage

HERE = os.path.dirname(os.path.abspath(__file__))
ZONE = "Europe/Berlin"
SCHEDULED = re.compile(
    r"local notification: scheduled (\S+ \S+ \S+) (\S+) badge (\d+) sound (\S+): (.*)$")


class LocalNotifications(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-notification-",
                                     os.path.join(HERE, "notification_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_resigning_schedules_in_fire_order_and_becoming_active_cancels(self):
        zone = zoneinfo.ZoneInfo(ZONE)
        before = datetime.datetime.now(zone).replace(microsecond=0)
        result, _, logs = self.package.run_frames(
            4, {"TZ": ZONE, "LC_ALL": "C.UTF-8"}, args=("--simulate", "resign,active", "--trace"))
        after = datetime.datetime.now(zone)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, ["registered", "resign true"], result.stdout)

        lines = result.stdout.splitlines()
        scheduled = [(i, SCHEDULED.search(line)) for i, line in enumerate(lines)]
        scheduled = [(i, m) for i, m in scheduled if m]
        self.assertEqual(len(scheduled), 4, result.stdout)
        dates = [datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S %z") for _, m in scheduled]
        self.assertEqual(dates, sorted(dates))
        self.assertEqual([int(m.group(3)) for _, m in scheduled], [1, 2, 3, 4])
        self.assertEqual({m.group(2) for _, m in scheduled}, {ZONE})
        by_body = {m.group(5): (date, m.group(4)) for (_, m), date in zip(scheduled, dates)}
        self.assertEqual(set(by_body), {"later", "sooner", "noon"})
        sooner, sound = by_body["sooner"]
        self.assertEqual(sound, "default")
        self.assertTrue(before + datetime.timedelta(seconds=60) <= sooner <= after + datetime.timedelta(seconds=61))
        later, sound = by_body["later"]
        self.assertEqual(sound, "ding.caf")
        self.assertEqual(later - sooner, datetime.timedelta(seconds=7140))
        noons = [date for (_, m), date in zip(scheduled, dates) if m.group(5) == "noon"]
        self.assertEqual(len(noons), 2)
        for noon in noons:
            self.assertEqual((noon.hour, noon.minute, noon.second), (12, 0, 0))
            self.assertTrue(before < noon <= before + datetime.timedelta(days=7))

        # Becoming active after the resign cancels the four and clears the badge.
        last = scheduled[-1][0]
        tail = lines[last + 1:]
        self.assertIn("vostel: local notification: cancelled 4", tail, result.stdout)
        cancel = tail.index("vostel: local notification: cancelled 4")
        self.assertIn("vostel: local notification: badge 0", tail[cancel:])


if __name__ == "__main__":
    unittest.main()
