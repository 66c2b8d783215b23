#!/usr/bin/env python3
"""Script packages with a video player: the events a script hears through its listener, and
golden frames of a generated clip (made by ffmpeg at test time) stretched to fill its
rectangle, fitted into it, and in full screen, at fixed frames of the deterministic clock."""
import os
import subprocess
import unittest

from script_package import SOURCE_DIR, ScriptPackage, assert_matches_golden

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "ui")


class VideoScripts(unittest.TestCase):
    def package(self, mode):
        package = ScriptPackage("vostel-e2e-video-", os.path.join(HERE, "video_scripts", "Main.lua"))
        self.addCleanup(package.close)
        with open(os.path.join(package.bundle, "mode.txt"), "w") as f:
            f.write(mode)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                        "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=2",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2",
                        # One encoding thread and bit-exact output: the same clip on every run.
                        "-threads", "1", "-fflags", "+bitexact", "-flags", "+bitexact",
                        "-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", os.path.join(package.bundle, "clip.mp4")],
                       check=True)
        return package

    def test_the_last_listener_hears_every_event(self):
        # 16 frames of driving, then the two seconds of the clip at 60 frames a second.
        result, _, logs = self.package("events").run_frames(150)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(logs, [
            "file true full false",
            "event gxexp.VideoPlayer true 0 true",
            "event gxexp.VideoPlayer true 1 false",
            "event gxexp.VideoPlayer true 0 true",
            "event gxexp.VideoPlayer true 2 false",
            "event gxexp.VideoPlayer true 0 true",
            "event gxexp.VideoPlayer true 3 false",
        ], result.stdout)

    def test_golden_frames(self):
        for mode in ("fill", "fit", "full"):
            with self.subTest(mode=mode):
                result, shot, _ = self.package(mode).run_frames(8)
                self.assertEqual(result.returncode, 0, result.stdout)
                assert_matches_golden(self, shot, os.path.join(GOLDENS, "video-%s.png" % mode), 6, 200)


if __name__ == "__main__":
    unittest.main()
