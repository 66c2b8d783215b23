#!/usr/bin/env python3
"""The program ends, or restarts softly, while its threads work: a digest of many files, a
request and a download from a server that stalls. Every thread stops before what it uses
goes: the run ends at once, with status 0 and nothing from the sanitizers."""
import os
import socket
import threading
import time
import unittest

from script_package import ScriptPackage, assert_ran_clean

HERE = os.path.dirname(os.path.abspath(__file__))


class StallingServer:
    """Accepts on 127.0.0.1, answers the head of a long body and then nothing for a minute."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.url = "http://127.0.0.1:%d/stall" % self.listener.getsockname()[1]
        self.connections = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            connection.recv(4096)
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\npartial")

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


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


if __name__ == "__main__":
    unittest.main()
