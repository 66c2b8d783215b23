#!/usr/bin/env python3
"""The demo's account road as `make run` plays it: the demo bundle, the demo server and the
fake account server with the demo accounts. A tap on the title's account item opens the
account SDK's login window over the title; typed name and password, the real-name form
skipped, the notice closed and a sub-account chosen log the player in, the floating button
shows over the game, and the script's login handler gets the chosen sub-account's sign. The
floating button opens the user centre, whose pages show the demo account's rows."""
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_demo import (BIN, BINARY_DIR, BUNDLE, GOLDENS, HEIGHT, SOURCE_DIR, DemoServer, Frame,  # noqa: E402
                       assert_golden, near, tap)

ACCOUNT_SERVER = os.path.join(SOURCE_DIR, "demo", "tools", "account_server.py")
ACCOUNT_ITEM = (130, 250)
# The login window's card: its tabs, the password page's fields and button, the real-name
# form's skip button, the notice's close button and the chooser's first row (scene points).
PASSWORD_TAB = (480, HEIGHT - 183)
NAME_FIELD = (480, HEIGHT - 255)
PASSWORD_FIELD = (480, HEIGHT - 310)
LOGIN_BUTTON = (480, HEIGHT - 407)
SKIP_REAL_NAME = (408, HEIGHT - 427)
CLOSE_NOTICE = (480, HEIGHT - 450)
FIRST_SUB_ACCOUNT = (480, HEIGHT - 262)
# The floating button's middle, on the right edge of the game frame.
FLOATING_BUTTON = (945, HEIGHT - 75)
# The profile tab's logout button once the page is scrolled to its end, in window pixels
# (scene points are flipped by tap()).
PROFILE_LOGOUT = (480, HEIGHT - 539)
# The profile's messages entry and the tab bar's guides tab (scene points).
MESSAGES_ENTRY = (363, 270)
GUIDES_TAB = (672, 25)
# The title's buy item, and the pay centre's platform-coin row, pay button and back button.
BUY_ITEM = (130, 170)
COINS_ROW = (80, HEIGHT - 373)
PAY_BUTTON = (215, HEIGHT - 628)
PAY_BACK = (23, HEIGHT - 22)


class AccountServer:
    """demo/tools/account_server.py for one data root: its settings written, ready to serve."""

    def __init__(self, data_root):
        self.log = os.path.join(data_root, "account-server.log")
        self.process = subprocess.Popen([sys.executable, ACCOUNT_SERVER, BINARY_DIR, data_root],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("account server on "):
            self.process.kill()
            self.process.wait()
            raise RuntimeError("account server did not start: %r" % line)
        self.url = line.split()[-1]

    def control(self, name, order):
        """Posts a control order to the fake server (its CA is the build's)."""
        context = ssl.create_default_context(cafile=os.path.join(BINARY_DIR, "demo", "accountserver", "ca.pem"))
        origin = self.url.split("/sdkapicoupon2/")[0]
        request = urllib.request.Request(origin + "/control/" + name, data=json.dumps(order).encode("utf-8"),
                                         headers={"Content-Type": "application/json"}, method="POST")
        with urllib.request.urlopen(request, context=context, timeout=10) as reply:
            assert reply.status == 200

    def paths(self):
        with open(self.log, encoding="utf-8") as entries:
            return [json.loads(entry)["path"] for entry in entries if entry.strip()]

    def stop(self):
        self.process.stdin.close()
        self.process.stdout.close()
        self.process.wait(timeout=30)


def login_taps(start):
    """From frame `start`: the account item, the password page, typing, the login button, then
    the real-name form's skip, the notice's close and the chooser's first row. The form shows
    about 60 frames after the login button (the login's least waiting time), the notice and the
    chooser at once after the taps before them; the floating button about 35 frames after the
    last tap."""
    def typed(frame, text):
        return ["--type", "%d:%s" % (frame, text)]
    return (tap(start, ACCOUNT_ITEM) + tap(start + 40, PASSWORD_TAB) + tap(start + 60, NAME_FIELD)
            + typed(start + 65, "player1") + tap(start + 75, PASSWORD_FIELD) + typed(start + 80, "demo1234")
            + tap(start + 90, LOGIN_BUTTON) + tap(start + 180, SKIP_REAL_NAME) + tap(start + 210, CLOSE_NOTICE)
            + tap(start + 240, FIRST_SUB_ACCOUNT))


# The frame from which the logged-in game shows its floating button after login_taps(60).
LOGGED_IN = 380


class Servers:
    """The demo server and the fake account server over a data root of their own, stopped and
    removed through `add_cleanup`, and headless demo runs against them."""

    def __init__(self, add_cleanup):
        # Cleanups, so that a server that fails to start stops the ones already running.
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-account-")
        add_cleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.data = os.path.join(self.tmp, "data")
        self.server = DemoServer()
        add_cleanup(self.server.stop)
        self.accounts = AccountServer(self.data)
        add_cleanup(self.accounts.stop)

    def shot(self, frame):
        """Where a run writes the frame drawn last before frame `frame`."""
        return os.path.join(self.tmp, "frame-%d.png" % frame)

    def run_demo(self, frames, options, dt="0.016667", shots=()):
        """Runs the demo; its result and lua-log lines. The last frame and those before the
        frames in `shots` are written to shot(frame)."""
        env = dict(os.environ, VOSTEL_DATA_ROOT=self.data, VOSTEL_BUNDLE_DIR=BUNDLE, DEMO_SERVER=self.server.address)
        env.pop("VOSTEL_CHANNEL_ANSWERS", None)
        command = [BIN, "--headless", "--frames", str(frames), "--dt", dt, "--screenshot", self.shot(frames)] + options
        for frame in shots:
            command += ["--shot", "%d:%s" % (frame, self.shot(frame))]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240,
                                env=env)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        return result, logs


def assert_ran(test, result):
    test.assertEqual(result.returncode, 0, result.stdout)
    test.assertIn("script errors: 0", result.stdout.splitlines(), result.stdout)


class LoginRoad(unittest.TestCase):
    """One run along the road most players take: the account item opens the login window, the
    login reaches the script's handler and the floating button, which opens the user centre on
    the demo account's messages; each test checks one stop of it."""

    @classmethod
    def setUpClass(cls):
        cls.servers = Servers(cls.addClassCleanup)
        cls.result, cls.logs = cls.servers.run_demo(
            LOGGED_IN + 160, login_taps(60) + tap(LOGGED_IN, FLOATING_BUTTON) + tap(LOGGED_IN + 80, MESSAGES_ENTRY),
            shots=(100, LOGGED_IN))
        cls.paths = cls.servers.accounts.paths()

    def setUp(self):
        assert_ran(self, self.result)

    def test_the_account_item_opens_the_login_window_over_the_title(self):
        # The login window 40 frames after the tap on the account item, before the next tap.
        self.assertIn("account login", self.logs)
        assert_golden(self, self.servers.shot(100), "account-login-window.png")

    def test_a_login_through_the_window_reaches_the_scripts_login_handler(self):
        logins = [line for line in self.logs if line.startswith("US_LOGIN_CALLBACK ")]
        self.assertEqual(len(logins), 1, self.result.stdout)
        payload = json.loads(logins[0][len("US_LOGIN_CALLBACK "):])
        self.assertEqual(payload["tokenKey"], "sign-demo-sub1")
        self.assertEqual(payload["phpReqParams"]["uid"], "demo_sub1")
        for path in ("login/dologin", "Sdkmsg/getmsg", "login/xiaohao"):
            self.assertIn(path, self.paths)
        # The window is gone and the floating button shows on the game frame.
        self.assertNotIn("demo1234", self.result.stdout)
        assert_golden(self, self.servers.shot(LOGGED_IN), "account-logged-in.png")

    def test_the_user_centres_messages_show_the_demo_accounts_messages(self):
        # The floating button opens the user centre; the profile's messages entry shows the
        # seeded messages, read and unread.
        self.assertIn("Mynews/listnews", self.paths, self.result.stdout)
        assert_golden(self, self.servers.shot(LOGGED_IN + 160), "account-user-centre-messages.png")


class AccountTest(unittest.TestCase):
    """A test with servers of its own and runs against them."""

    def setUp(self):
        self.servers = Servers(self.addCleanup)
        self.accounts = self.servers.accounts

    def run_demo(self, frames, options, dt="0.016667"):
        """Runs the demo against both servers; its lua-log lines, output and last frame."""
        result, logs = self.servers.run_demo(frames, options, dt)
        assert_ran(self, result)
        return logs, result.stdout, self.servers.shot(frames)


class Heartbeat(AccountTest):
    def test_the_heartbeat_reports_every_120_seconds_after_the_login(self):
        # One second a frame: the login completes at about frame 300, so 280 seconds later
        # the heartbeat has reported twice, at 120 and 240 seconds.
        logs, output, _ = self.run_demo(580, login_taps(60), dt="1")
        self.assertEqual(len([line for line in logs if line.startswith("US_LOGIN_CALLBACK ")]), 1, output)
        self.assertEqual(self.accounts.paths().count("login/setTime"), 2, self.accounts.paths())


class UserCentre(AccountTest):
    def test_a_logout_in_the_user_centre_reaches_the_scripts_logout_handler(self):
        # The floating button opens the user centre; the profile is scrolled to its end and
        # its logout button tapped.
        drag = ["--drag", "%d:480,560:480,40:12" % (LOGGED_IN + 40)]
        logs, output, shot = self.run_demo(
            LOGGED_IN + 260, login_taps(60) + tap(LOGGED_IN, FLOATING_BUTTON) + drag
            + tap(LOGGED_IN + 160, PROFILE_LOGOUT))
        self.assertEqual(len([line for line in logs if line.startswith("US_LOGIN_CALLBACK ")]), 1, output)
        self.assertIn("sdkhome/index", self.accounts.paths())
        self.assertEqual([line for line in logs if line.startswith("US_LOGOUT_CALLBACK")], ["US_LOGOUT_CALLBACK"],
                         output)
        # The centre is closed and the floating button stays hidden: the title shows again.
        frame, title = Frame(shot), Frame(os.path.join(GOLDENS, "title.png"))
        self.assertTrue(near(frame.pixel(*FLOATING_BUTTON), title.pixel(*FLOATING_BUTTON), 24),
                        "the floating button or the centre still shows")

    def test_the_user_centres_guides_show_their_pictures_from_the_account_server(self):
        _, output, shot = self.run_demo(
            LOGGED_IN + 160, login_taps(60) + tap(LOGGED_IN, FLOATING_BUTTON) + tap(LOGGED_IN + 80, GUIDES_TAB))
        paths = self.accounts.paths()
        self.assertIn("Sdkdetail/gonglue", paths, output)
        self.assertIn("pic/guide-start.png", paths)
        assert_golden(self, shot, "account-user-centre-guides.png")


class Payments(AccountTest):
    def purchases(self, logs):
        return [json.loads(line[len("US_PURCHASE_CALLBACK "):]) for line in logs
                if line.startswith("US_PURCHASE_CALLBACK ")]

    def test_the_buy_item_pays_with_platform_coins_through_the_pay_centre(self):
        logs, output, _ = self.run_demo(
            LOGGED_IN + 160, login_taps(60) + tap(LOGGED_IN, BUY_ITEM) + tap(LOGGED_IN + 60, COINS_ROW)
            + tap(LOGGED_IN + 80, PAY_BUTTON))
        self.assertIn("account buy", logs)
        self.assertIn("Ttbpaynew/ttbnew", self.accounts.paths())
        self.assertEqual([p["result"] for p in self.purchases(logs)], [1], output)

    def test_a_refused_payment_then_closing_the_page_fails_once(self):
        # The server settles from the balance, and there is none.
        for name in ("player1", "demo_sub1"):
            self.accounts.control("pay", {"name": name, "methods": [2, 1, 3, 4, 5, 6, 10], "ttb": "0", "settle": True})
        logs, output, _ = self.run_demo(
            LOGGED_IN + 200, login_taps(60) + tap(LOGGED_IN, BUY_ITEM) + tap(LOGGED_IN + 60, COINS_ROW)
            + tap(LOGGED_IN + 80, PAY_BUTTON) + tap(LOGGED_IN + 140, PAY_BACK))
        self.assertIn("Ttbpaynew/ttbnew", self.accounts.paths())
        self.assertEqual([p["result"] for p in self.purchases(logs)], [-1], output)


class WindowLogin(AccountTest):
    @unittest.skipUnless(shutil.which("xvfb-run") and shutil.which("xdotool"), "xvfb-run or xdotool is missing")
    def test_a_login_by_real_clicks_and_typing_in_a_window(self):
        # The demo in a real window on a virtual display, driven by the X server's own input:
        # clicks and typed text reach the login window as a player's would. Real time paces
        # the window, so each step waits for the one before.
        shot = os.path.join(self.servers.tmp, "window.png")
        env = dict(os.environ, VOSTEL_DATA_ROOT=self.servers.data, VOSTEL_BUNDLE_DIR=BUNDLE,
                   DEMO_SERVER=self.servers.server.address)
        env.pop("VOSTEL_CHANNEL_ANSWERS", None)

        def click(point, wait):
            x, y = point[0], HEIGHT - point[1]
            return "xdotool mousemove --window $window %d %d click 1; sleep %s\n" % (x, y, wait)

        # The account item is clicked until the game says the login began: on a loaded machine
        # the title may not take clicks yet when it first shows.
        x, y = ACCOUNT_ITEM[0], HEIGHT - ACCOUNT_ITEM[1]
        open_login = ('for try in 1 2 3; do xdotool mousemove --window $window %d %d click 1\n'
                      '  for wait in $(seq 25); do grep -q "account login" "$2" && break 2; sleep 0.2; done\n'
                      'done\nsleep 2\n' % (x, y))
        steps = (open_login + click(PASSWORD_TAB, 1) + click(NAME_FIELD, 0.5)
                 + "xdotool type --delay 50 player1; sleep 0.5\n" + click(PASSWORD_FIELD, 0.5)
                 + "xdotool type --delay 50 demo1234; sleep 0.5\n" + click(LOGIN_BUTTON, 5)
                 + click(SKIP_REAL_NAME, 3) + click(CLOSE_NOTICE, 3) + click(FIRST_SUB_ACCOUNT, 0))
        # The clicks start once the title is up (a loaded machine may take long to get there).
        # The run ends by itself after 60 seconds, well after the last step, and writes its frame.
        log = os.path.join(self.servers.tmp, "window.log")
        script = ('"$0" --seconds 60 --screenshot "$1" >"$2" 2>&1 &\npid=$!\n'
                  'window=$(xdotool search --sync --onlyvisible --name Vostel | head -1)\n'
                  'until grep -q "title shown" "$2" || ! kill -0 $pid 2>/dev/null; do sleep 0.2; done\nsleep 1\n'
                  + steps + 'wait $pid\nstatus=$?\ncat "$2"\nexit $status\n')
        result = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "bash", "-c", script, BIN, shot, log],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        logins = [line for line in logs if line.startswith("US_LOGIN_CALLBACK ")]
        self.assertEqual(len(logins), 1, result.stdout)
        self.assertEqual(json.loads(logins[0][len("US_LOGIN_CALLBACK "):])["tokenKey"], "sign-demo-sub1")
        self.assertNotIn("demo1234", result.stdout)
        # The floating button shows on the right edge where the title has only the sky.
        frame, title = Frame(shot), Frame(os.path.join(GOLDENS, "title.png"))
        self.assertFalse(near(frame.pixel(*FLOATING_BUTTON), title.pixel(*FLOATING_BUTTON), 24),
                         "no floating button in the window")


if __name__ == "__main__":
    unittest.main()
