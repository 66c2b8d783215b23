#!/usr/bin/env python3
"""The program ends, or restarts softly, while its threads work: a digest of many files, a
request and a download from a server that stalls, and an account request on a server that
sends a byte every few seconds. Every thread stops before what it uses goes: the run ends at
once, with status 0 and nothing from the sanitizers."""
import os
import plistlib
import socket
import subprocess
import threading
import time
import unittest

from script_package import BIN, ScriptPackage, assert_ran_clean

HERE = os.path.dirname(os.path.abspath(__file__))


class LoopbackServer:
    """Accepts on 127.0.0.1 until closed and hands each connection to `handle` on a thread of
    its own."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.connections = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            threading.Thread(target=self.handle, args=(connection,), daemon=True).start()

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


class StallingServer(LoopbackServer):
    """Answers the head of a long body and then nothing for a minute."""

    def __init__(self):
        super().__init__()
        self.url = "http://127.0.0.1:%d/stall" % self.port

    def handle(self, connection):
        try:
            connection.recv(4096)
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\npartial")
        except OSError:
            return


class ExitWhileWorking(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-exit-", os.path.join(HERE, "exit_scripts", "Main.lua"))
        self.server = StallingServer()

    def tearDown(self):
        self.server.close()
        self.package.close()

    def test_ending_and_restarting_while_threads_work(self):
        for mode, runs in (("end", 1), ("restart", 2)):
            with self.subTest(mode):
                start = time.monotonic()
                result, _, logs = self.package.run_frames(600, {"EXIT_WHILE": mode, "STALL_URL": self.server.url})
                assert_ran_clean(self, result)
                # The work is dropped, not waited for: a minute of stalling, and hashing the
                # list takes far longer than a run.
                self.assertEqual(logs, ["working"] * runs, result.stdout)
                self.assertLess(time.monotonic() - start, 60, result.stdout)


class TricklingServer(LoopbackServer):
    """Answers each request with the head of a long body, then one byte every two seconds
    while the client stays: a silence limit never ends the transfer. Writes `held_file` once
    it holds a request."""

    def __init__(self, held_file):
        self.held_file = held_file
        self.paths = []
        super().__init__()
        self.base_url = "http://127.0.0.1:%d/sdkapicoupon2/" % self.port

    def handle(self, connection):
        with connection:
            head = connection.recv(65536).split(b"\r\n")[0].decode(errors="replace")
            self.paths.append(head.split(" ")[1] if " " in head else head)
            try:
                connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                   b"Content-Length: 100000\r\n\r\n{")
                open(self.held_file, "w").close()
                while True:
                    time.sleep(2)
                    connection.sendall(b" ")
            except OSError:
                return


class AccountRequestOnASlowPeer(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-stuck-", os.path.join(HERE, "account_stuck_scripts", "Main.lua"))
        self.server = TricklingServer(os.path.join(self.package.tmp, "held"))

    def tearDown(self):
        self.server.close()
        self.package.close()

    # Runs the game against the server in real time (a run that counts frames would wait on
    # the account requests before each frame); its output, its script's lines and its time.
    def run_game(self, then):
        data = os.path.join(self.package.tmp, "data-" + then)
        os.makedirs(data)
        with open(os.path.join(data, "Preferences.plist"), "wb") as settings:
            plistlib.dump({"PyxServerBaseURL": self.server.base_url, "PyxServerAllowPlainHttp": True}, settings)
        env = dict(os.environ, VOSTEL_DATA_ROOT=data, VOSTEL_BUNDLE_DIR=self.package.bundle,
                   HELD_FILE=self.server.held_file, STUCK_THEN=then)
        env.pop("VOSTEL_CHANNEL_ANSWERS", None)
        start = time.monotonic()
        try:
            result = subprocess.run([BIN, "--headless", "--seconds", "600"], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, timeout=120, env=env)
        except subprocess.TimeoutExpired as expired:
            output = expired.output or b""
            self.fail("the run never ended: %s" % output.decode(errors="replace"))
        logs = [line[len("[lua-log] "):] for line in result.stdout.splitlines() if line.startswith("[lua-log] ")]
        return result, logs, time.monotonic() - start

    def test_the_end_and_a_soft_restart_cancel_the_request(self):
        for then, expected in (("end", ["ending"]), ("restart", ["restarting", "ending"])):
            with self.subTest(then):
                if os.path.exists(self.server.held_file):
                    os.remove(self.server.held_file)
                result, logs, seconds = self.run_game(then)
                assert_ran_clean(self, result)
                self.assertEqual(logs, expected, result.stdout)
                self.assertIn("/sdkapicoupon2/login/oneRegister", self.server.paths)
                self.assertLess(seconds, 60, result.stdout)
                if then == "restart":
                    # The old game's request ends at the restart, not at the program's end.
                    lines = result.stdout.splitlines()
                    cancelled = [i for i, line in enumerate(lines) if "oneRegister failed: cancelled" in line]
                    self.assertTrue(cancelled, result.stdout)
                    self.assertLess(cancelled[0], lines.index("[lua-log] ending"), result.stdout)


if __name__ == "__main__":
    unittest.main()
