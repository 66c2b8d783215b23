#!/usr/bin/env python3
"""The demo game that `make run` plays, run headless with a fixed delta time: its title, the
middle of the transition into the level, the hero at the end of an A* path and a coin's sparkle
against golden images, and injected taps and keys through the menu into the level and back,
with the demo server running and without it."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_frame_loop import pixels_away, read_pixels  # noqa: E402

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")
BUNDLE = os.path.join(BINARY_DIR, "demo", "bundle")
SERVER = os.path.join(BINARY_DIR, "demo", "demo_server")
GOLDENS = os.path.join(SOURCE_DIR, "tests", "data", "golden", "demo")
HEIGHT = 640
TILE = 32

# Scene points (origin bottom left) of what the tests tap; the scripts place them there.
PLAY_ITEM = (480, 250)
BACK_ITEM = (90, 596)
# The title's options panel: the statistics check box and the second coin colour.
STATS_BOX = (760, 292)
RED_COINS = (820, 152)
GOLD_COINS = (760, 152)
TICK_GREEN = (70, 200, 74)
RADIO_PINK = (224, 90, 140)
HERO_ORANGE = (240, 138, 36)
GRASS = (79, 143, 52)


def cell(column, row):
    """The scene point of a map cell's centre (rows count from the top, as the map's do)."""
    return (column * TILE + TILE // 2, HEIGHT - row * TILE - TILE // 2)


# The hero starts on cell 4,15; a wall stands on column 8 down to row 16, so the path to 13,14
# turns in the gap at 8,17, where a coin lies. Another coin lies on 13,5.
TARGET = cell(13, 14)
UPPER_COIN = cell(13, 5)


def tap(frame, point):
    """A --tap option: the host takes window pixels with the origin at the top left."""
    return ["--tap", "%d:%d,%d" % (frame, point[0], HEIGHT - point[1])]


def closed_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


class Frame:
    def __init__(self, path):
        self.pixels = read_pixels(path)
        self.height, self.width = self.pixels.shape[:2]
        self.rows = [row.tobytes() for row in self.pixels]

    def pixel(self, x, y):  # y counts from the bottom, as the scenes do
        row = self.rows[self.height - 1 - y]
        return tuple(row[4 * x:4 * x + 3])

    def share_near(self, colour, tolerance=10, step=4):
        pixels = [self.pixel(x, y) for y in range(0, self.height, step) for x in range(0, self.width, step)]
        return sum(near(p, colour, tolerance) for p in pixels) / len(pixels)

    def colours(self):
        return {self.pixel(x, y) for y in range(0, self.height, 8) for x in range(0, self.width, 8)}


class DemoServer:
    def __init__(self):
        self.process = subprocess.Popen([SERVER], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        prefix = "demo server listening on "
        if not line.startswith(prefix):
            self.process.kill()
            raise RuntimeError("demo server did not start: %r" % line)
        self.address = line[len(prefix):].strip()

    def stop(self):
        self.process.terminate()
        output = self.process.communicate(timeout=60)[0]
        return self.process.returncode, output


def assert_golden(test, shot, name):
    """The shot matches the demo golden `name` but for 0.5% of its pixels (8 per channel);
    VOSTEL_UPDATE_GOLDENS=1 writes the golden instead."""
    path = os.path.join(GOLDENS, name)
    if os.environ.get("VOSTEL_UPDATE_GOLDENS") == "1":
        os.makedirs(GOLDENS, exist_ok=True)
        shutil.copy(shot, path)
    frame, golden = Frame(shot), Frame(path)
    test.assertEqual((golden.width, golden.height), (frame.width, frame.height))
    differing = pixels_away(frame.pixels, golden.pixels, 8, channels=3)[0]
    test.assertLess(differing, frame.width * frame.height // 200, "pixels away from " + name)


class Demo(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-demo-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def play(self, frames, options, server_address=None):
        """Runs the demo; answers its lua-log lines and the last frame."""
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=BUNDLE)
        env.pop("DEMO_SERVER", None)
        if server_address:
            env["DEMO_SERVER"] = server_address
        shot = os.path.join(self.tmp, "frame.png")
        command = [BIN, "--headless", "--frames", str(frames), "--dt", "0.016667", "--screenshot", shot] + options
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240,
                                env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("script errors: 0", result.stdout.splitlines(), result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        return logs, Frame(shot), shot

    def assert_in_order(self, logs, expected):
        at = 0
        for line in expected:
            self.assertIn(line, logs[at:], "%r missing after %r in %r" % (line, logs[at - 1] if at else None, logs))
            at = logs.index(line, at) + 1

    def assert_hero_at(self, frame, point):
        # The hero stands on the point; its body is about 27 pixels above its feet.
        body = [frame.pixel(x, y) for x in range(point[0] - 12, point[0] + 12, 2)
                for y in range(point[1] + 15, point[1] + 40, 2)]
        self.assertGreater(sum(near(p, HERO_ORANGE, 24) for p in body), len(body) // 3,
                           "the hero stands on %r" % (point,))

    def assert_play_frame(self, frame):
        self.assertGreater(frame.share_near(GRASS, 24), 0.3, "the level's grass")

    def assert_title_frame(self, frame):
        self.assertLess(frame.share_near(GRASS, 24), 0.01, "no level left")
        self.assertGreater(len(frame.colours()), 50, "the title is not a plain colour")

    def assert_golden(self, shot, name):
        assert_golden(self, shot, name)

    def test_title_frame_matches_the_golden_image(self):
        logs, frame, shot = self.play(90, [])
        self.assertEqual(logs[:2], ["server not set", "status: Game server not reachable - playing offline"])
        self.assertIn("title shown", logs)
        self.assertEqual((frame.width, frame.height), (960, 640))
        self.assert_title_frame(frame)
        self.assert_golden(shot, "title.png")

    def test_the_transition_into_the_level_holds_taps_back(self):
        # Half way through the fade, the title darkens.
        _, _, shot = self.play(38, tap(30, PLAY_ITEM))
        self.assert_golden(shot, "transition.png")
        # A tap while the fade runs reaches no scene; the one after it moves the hero.
        logs, _, _ = self.play(120, tap(30, PLAY_ITEM) + tap(40, TARGET) + tap(70, UPPER_COIN))
        self.assert_in_order(logs, ["menu play", "play shown", "paths ready true",
                                    "path 4,15 to 13,5 [5,16 9,17 11,6 13,5]"])
        self.assertNotIn("to 13,14", " ".join(logs))

    def test_the_hero_walks_the_path_around_the_wall(self):
        logs, frame, shot = self.play(200, tap(30, PLAY_ITEM) + tap(60, TARGET))
        self.assert_in_order(logs, ["level The walled meadow", "paths ready true",
                                    "path 4,15 to 13,14 [8,17 13,14]", "coin collected 1", "hero arrived 13,14"])
        self.assert_play_frame(frame)
        self.assert_hero_at(frame, TARGET)
        self.assert_golden(shot, "level.png")

    def test_a_coin_sparkles_when_picked_up(self):
        logs, frame, shot = self.play(96, tap(30, PLAY_ITEM) + tap(60, TARGET))
        self.assertIn("coin collected 1", logs)
        self.assertNotIn("hero arrived 13,14", logs)
        self.assert_golden(shot, "sparkle.png")

    def test_the_options_panel_takes_taps_on_the_check_box_and_a_radio_button(self):
        logs, frame, _ = self.play(90, tap(30, STATS_BOX) + tap(50, RED_COINS))
        self.assert_in_order(logs, ["title shown", "option statistics on", "option coins red"])
        self.assertTrue(near(frame.pixel(STATS_BOX[0] + 2, STATS_BOX[1] - 5), TICK_GREEN, 30), "the tick shows")
        self.assertTrue(near(frame.pixel(*RED_COINS), RADIO_PINK, 30), "the second colour is chosen")
        self.assertFalse(near(frame.pixel(*GOLD_COINS), RADIO_PINK, 30), "the first colour is not")
        # The statistics appear in the bottom left corner, where the golden title has none.
        golden = Frame(os.path.join(GOLDENS, "title.png"))
        corner = [(x, y) for x in range(0, 140, 2) for y in range(100, 130, 2)]
        differing = sum(not near(frame.pixel(x, y), golden.pixel(x, y), 24) for x, y in corner)
        self.assertGreater(differing, len(corner) // 20, "the statistics are drawn")

        # A second tap on the box switches them off again.
        logs, frame, _ = self.play(90, tap(30, STATS_BOX) + tap(50, STATS_BOX))
        self.assert_in_order(logs, ["option statistics on", "option statistics off"])
        self.assertFalse(near(frame.pixel(STATS_BOX[0] + 2, STATS_BOX[1] - 5), TICK_GREEN, 30))

    def test_view_dump_shows_the_game_window_and_taps_still_reach_the_game(self):
        dump = os.path.join(self.tmp, "views.txt")
        # The native views' game window holds only its root controller's clear view: the tap on
        # the menu goes on to the game.
        logs, frame, _ = self.play(60, ["--dump-views", "5:" + dump] + tap(30, PLAY_ITEM))
        with open(dump, encoding="utf-8") as f:
            self.assertEqual(f.read(), "Window (0 0; 960 x 640)\n  View (0 0; 960 x 640)\n")
        self.assertIn("menu play", logs)

    def test_through_the_menu_with_the_server_counting_coins(self):
        server = DemoServer()
        try:
            # Into the level, then a walk through the gap's coin and on to the upper one.
            logs, frame, _ = self.play(320, tap(30, PLAY_ITEM) + tap(60, TARGET) + tap(170, UPPER_COIN),
                                       server.address)
            self.assert_in_order(logs, ["title shown", "server connected", "server total 0", "menu play",
                                        "play shown", "path 4,15 to 13,14 [8,17 13,14]", "coin collected 1",
                                        "hero arrived 13,14", "path 13,14 to 13,5 [11,8 11,6 13,5]", "coin collected 2", "server total 2",
                                        "status: Coins collected by all players: 2"])
            self.assertNotIn("coin collected 3", logs)
            self.assert_play_frame(frame)
            self.assert_hero_at(frame, UPPER_COIN)

            # A second player sees the shared total, plays and goes back by the back item.
            logs, frame, _ = self.play(120, tap(30, PLAY_ITEM) + tap(70, BACK_ITEM), server.address)
            self.assert_in_order(logs, ["server total 2", "status: Coins collected by all players: 2",
                                        "menu play", "play shown", "menu back", "title shown"])
            self.assertEqual(logs.count("title shown"), 2)
            self.assertFalse([line for line in logs if line.startswith("path ")],
                             "the back item takes the tap, not the level")
            self.assert_title_frame(frame)
        finally:
            status, output = server.stop()
        self.assertEqual(status, 0, output)
        self.assertIn("collect 1 -> 2", output)

    def test_without_a_server_the_game_plays_offline(self):
        address = "127.0.0.1:%d" % closed_port()
        options = tap(30, PLAY_ITEM) + tap(60, TARGET) + ["--key", "200:menu", "--key", "240:back"]
        logs, frame, _ = self.play(270, options, address)
        self.assert_in_order(logs, ["title shown", "menu play", "play shown", "path 4,15 to 13,14 [8,17 13,14]",
                                    "coin collected 1", "hero jumps", "menu back", "title shown"])
        self.assertIn("server unreachable", " ".join(logs))
        self.assertIn("status: Game server not reachable - playing offline", logs)
        self.assertNotIn("server total", " ".join(logs))
        self.assert_title_frame(frame)


if __name__ == "__main__":
    unittest.main()
