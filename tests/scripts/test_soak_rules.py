#!/usr/bin/python3
"""The soak's growth rules (scripts/soak.py) over series made from a recorded 30-minute run
(soak_run.csv, the sanitized build, trimmed to the columns and classes the rules read): what
must pass passes, a leak of each kind fails, and stats too short are refused with a message.

Usage: test_soak_rules.py
"""

import contextlib
import copy
import csv
import importlib.util
import io
import os
import random
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "soak.py")
FIXTURE = os.path.join(HERE, "soak_run.csv")
# A class the recorded run holds all along.
CLASS = "gx::Label"


def load_soak():
    spec = importlib.util.spec_from_file_location("soak", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


soak = load_soak()


def ramp(rows, column, total, start=0.0):
    """Adds to a column (or a class) what a steady growth of `total` over the run from `start`
    seconds on has reached at each row."""
    end = rows[-1]["seconds"]
    for row in rows:
        added = total * max(0.0, row["seconds"] - start) / (end - start)
        if column in row:
            row[column] += added
        else:
            row["classes"][column] = row["classes"].get(column, 0) + round(added)


def flat(rows):
    return rows


def heap_leak(rows):
    # 4 MiB over 30 minutes, in the heap and so in resident memory.
    ramp(rows, "heap_kib", 4096)
    ramp(rows, "resident_kib", 4096)
    return rows


def resident_growth(rows):
    ramp(rows, "resident_kib", 20480, start=300)
    return rows


def spike(rows):
    # One sample late in the run holds 150 objects more, of one class.
    row = rows[-4]
    row["live_refs"] += 150
    row["classes"][CLASS] += 150
    return rows


def swing(rows):
    # script_refs between 134 and 315 all run long, with no trend; its highest sample late.
    rng = random.Random(98473805)
    for row in rows:
        row["script_refs"] = rng.randint(134, 300)
    rows[-3]["script_refs"] = 315
    return rows


def creep_total(rows):
    ramp(rows, "live_refs", 2 * rows[-1]["seconds"] / 60)
    return rows


def creep_class(rows):
    ramp(rows, "live_refs", 2 * rows[-1]["seconds"] / 60)
    ramp(rows, CLASS, 2 * rows[-1]["seconds"] / 60)
    return rows


def step(rows):
    # What a first login sets up for good, at minute 12: the heap 10 MiB up, resident memory
    # 30 MiB, and then flat.
    for row in rows:
        if row["seconds"] >= 720:
            row["heap_kib"] += 10240
            row["resident_kib"] += 30720
    return rows


def ends_before_minute_5(rows):
    return [row for row in rows if row["seconds"] < 250]


def twelve_minutes(rows):
    return [row for row in rows if row["seconds"] <= 720]


# Each case: the series, and the words every failure must hold among them (none: it passes).
CASES = [
    ("flat", flat, []),
    ("a heap leak of 4 MiB over 30 minutes", heap_leak, ["heap_kib grew"]),
    ("resident memory 20 MiB up after minute 5, the heap flat", resident_growth, ["resident memory outside"]),
    ("one sample with 150 objects more", spike, []),
    ("a step up at minute 12 that stays, flat after", step, []),
    ("a count that swings without a trend", swing, []),
    ("a count that creeps by 2 a minute", creep_total, ["live_refs grew"]),
    ("one class that creeps by 2 a minute", creep_class, [CLASS + " grew", "live_refs grew"]),
    ("stats that end before minute 5", ends_before_minute_5, ["before minute 5"]),
    ("minutes too few to see a trend", twelve_minutes, ["too few", "at least 15"]),
]


class SoakRulesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.recorded = soak.read_rows(FIXTURE)

    def rows(self):
        return copy.deepcopy(self.recorded)

    def test_the_fixture_is_a_whole_run_with_transitions_and_warnings(self):
        self.assertGreaterEqual(self.recorded[-1]["seconds"], 1790)
        self.assertTrue(any(row["event"] == "memwarn" for row in self.recorded))
        self.assertTrue(any(name.startswith("gx::Transition") for row in self.recorded for name in row["classes"]))
        self.assertTrue(all(row["classes"].get(CLASS) for row in self.recorded))

    def test_cases(self):
        for name, make, expected in CASES:
            with self.subTest(name):
                _, failures = soak.check_counts(make(self.rows()), False)
                text = "\n".join(failures)
                if not expected:
                    self.assertEqual(failures, [])
                for words in expected:
                    self.assertIn(words, text)

    def test_a_killed_vostel_is_said_before_the_stats_it_left(self):
        rows = ends_before_minute_5(self.rows())
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = soak.finish(-6, rows, False, [], "seed 1")
        lines = out.getvalue().splitlines()
        self.assertEqual(status, 1)
        failed = lines.index("soak: FAILED (seed 1)")
        self.assertEqual(lines[failed + 1], "  vostel was killed by signal 6 (SIGABRT)")
        self.assertIn("before minute 5", lines[failed + 2])

    def test_check_judges_a_recorded_run(self):
        with tempfile.TemporaryDirectory() as folder:
            leaking = os.path.join(folder, "leak.csv")
            with open(FIXTURE, newline="") as source, open(leaking, "w", newline="") as f:
                reader = csv.DictReader(source)
                writer = csv.DictWriter(f, reader.fieldnames)
                writer.writeheader()
                for row in reader:
                    row["heap_kib"] = int(row["heap_kib"]) + int(4096 * float(row["seconds"]) / 1800)
                    writer.writerow(row)
            for path, code, verdict in ((FIXTURE, 0, "soak: passed"), (leaking, 1, "soak: FAILED")):
                run = subprocess.run([sys.executable, SCRIPT, "--check", path], stdout=subprocess.PIPE, text=True)
                self.assertEqual(run.returncode, code, run.stdout)
                self.assertIn(verdict, run.stdout)
            self.assertIn("| heap_kib |", run.stdout)

    def test_a_run_too_short_is_refused_before_it_starts(self):
        run = subprocess.run([sys.executable, SCRIPT, "no-such-build", "--minutes", "12"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn("at least 15", run.stderr)
        self.assertEqual(run.stdout, "")


if __name__ == "__main__":
    unittest.main()
