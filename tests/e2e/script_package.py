"""What the script-package e2e tests share: a bundle holding a packed Main.lua, headless runs
of vostel for a fixed number of frames, and compares of their frames with golden images."""
import os
import plistlib
import shutil
import subprocess
import tempfile

from test_action_scripts import write_png
from test_frame_loop import pixels_away, read_pixels

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
DT = "0.016667"


class ScriptPackage:
    """A temporary bundle whose script package holds `main_lua` as Main.lua."""

    def __init__(self, prefix, main_lua):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources)
        with open(main_lua) as f:
            main = f.read()
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def shot(self, frame):
        """Where run_frames writes the frame drawn last before frame `frame`."""
        return os.path.join(self.tmp, "frame-%d.png" % frame)

    def run_frames(self, frames, env=None, args=(), shots=()):
        """Runs `frames` fixed-step frames, with further vostel options `args` (taps, keys),
        writing the frames before the ones in `shots` on the way (see shot()); returns the
        result, the last frame's PNG and the lines the scripts logged."""
        shot = self.shot(frames)
        run_env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=self.bundle)
        run_env.update(env or {})
        shot_args = [arg for frame in shots for arg in ("--shot", "%d:%s" % (frame, self.shot(frame)))]
        result = subprocess.run([BIN, "--headless", "--frames", str(frames), "--dt", DT, "--screenshot", shot,
                                 *shot_args, *args],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240,
                                env=run_env)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        return result, shot, logs


SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def assert_ran_clean(test, result):
    """Fails `test` unless vostel ended with status 0 and no sanitizer reported anything."""
    test.assertEqual(result.returncode, 0, result.stdout)
    for mark in SANITIZER_MARKS:
        test.assertNotIn(mark, result.stdout)


def assert_matches_golden(test, shot, golden, tolerance, outliers=0):
    """Fails `test` when more than `outliers` pixels of `shot` differ from the golden image in
    a channel by more than `tolerance`; VOSTEL_UPDATE_GOLDENS=1 writes the golden instead."""
    pixels = read_pixels(shot)
    if os.environ.get("VOSTEL_UPDATE_GOLDENS") == "1":
        os.makedirs(os.path.dirname(golden), exist_ok=True)
        write_png(golden, pixels.shape[1], pixels.shape[0], [row.tobytes() for row in pixels])
        return
    test.assertTrue(os.path.exists(golden), "no golden frame %s (VOSTEL_UPDATE_GOLDENS=1 writes it)" % golden)
    expected = read_pixels(golden)
    test.assertEqual(pixels.shape, expected.shape)
    count, differing = pixels_away(pixels, expected, tolerance)
    test.assertLessEqual(count, outliers, "%s: %d pixels differ, first (x, y, channel, value, golden) %s"
                         % (os.path.basename(golden), count, differing))
