#!/usr/bin/env python3
"""A script package starts the debug web server with a request handler; a client on
127.0.0.1:13140 gets the handler's answers byte for byte, the registry dump, the busy answer,
an empty answer, and after the handler is removed the files of the writable folder only, as
they are (no program runs, no include is followed)."""
import os
import plistlib
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))
PORT = 13140
BUSY = b"HTTP/1.0 200 OK\r\n\r\n it's busy now ..."


def fetch(path, address="127.0.0.1", timeout=30):
    with socket.create_connection((address, PORT), timeout=timeout) as s:
        s.sendall(b"GET " + path.encode() + b" HTTP/1.0\r\nHost: x\r\n\r\n")
        chunks = []
        while True:
            data = s.recv(4096)
            if not data:
                return b"".join(chunks)
            chunks.append(data)


def reachable(address):
    try:
        with socket.create_connection((address, PORT), timeout=2):
            return True
    except OSError:
        return False


def other_address():
    """An address of this machine other than loopback, or None."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.255.255.255", 1))
            address = s.getsockname()[0]
            return None if address.startswith("127.") else address
    except OSError:
        return None


class DebugServer(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-debug-server-")
        self.bundle = os.path.join(self.tmp, "bundle")
        self.data = os.path.join(self.tmp, "data")
        self.documents = os.path.join(self.data, "Documents")
        self.outside = os.path.join(self.tmp, "outside")
        for folder in (self.bundle, self.documents, self.outside):
            os.makedirs(folder)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        with open(os.path.join(self.outside, "secret.txt"), "w") as f:
            f.write("secret")
        os.symlink(self.outside, os.path.join(self.documents, "link"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_game(self, settings=None, env=None):
        if settings is not None:
            with open(os.path.join(self.data, "Preferences.plist"), "wb") as f:
                plistlib.dump(settings, f)
        sources = os.path.join(self.tmp, "src")
        shutil.rmtree(sources, ignore_errors=True)
        os.makedirs(sources)
        with open(os.path.join(HERE, "debug_server", "Main.lua")) as f:
            main = f.read()
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        run_env = dict(os.environ, VOSTEL_DATA_ROOT=self.data, VOSTEL_BUNDLE_DIR=self.bundle)
        run_env.pop("VOSTEL_DEBUG_SERVER_ADDRESS", None)
        run_env.update(env or {})
        return subprocess.Popen([BIN, "--headless", "--seconds", "120"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, env=run_env)

    def test_requests_reach_the_script_handler(self):
        game = self.start_game()
        try:
            for _ in range(600):
                if reachable("127.0.0.1") or game.poll() is not None:
                    break
                time.sleep(0.1)
            self.assertTrue(reachable("127.0.0.1"), "the server never listened")

            self.assertEqual(fetch("/hello?a=1"),
                             b"HTTP/1.0 200 OK\r\nX-Kind: exact\r\n\r\nhello\0\1\xff bytes")
            self.assertEqual(fetch("/?compare_gx_object"), b"<br/> begin ... <br/>")
            self.assertEqual(fetch("/silent"), b"")

            answers = {}

            def get(path):
                answers[path] = fetch(path)
            first = threading.Thread(target=get, args=("/slow",))
            first.start()
            time.sleep(0.1)
            get("/second")
            first.join()
            # Whichever came second while the other was handled got the busy answer.
            busy = [path for path, answer in answers.items() if answer == BUSY]
            self.assertEqual(len(busy), 1, answers)
            handled = "/second" if busy == ["/slow"] else "/slow"
            self.assertEqual(answers[handled], b"HTTP/1.0 200 OK\r\n\r\n" +
                             (b"slow" if handled == "/slow" else b"other /second"))

            # Only loopback answers by default.
            self.assertFalse(reachable("127.0.0.3"))
            address = other_address()
            if address is not None:
                self.assertFalse(reachable(address))

            self.assertEqual(fetch("/unregister"), b"HTTP/1.0 200 OK\r\n\r\nunregistered")
            served = fetch("/served.txt")
            self.assertIn(b" 200 OK\r\n", served)
            self.assertTrue(served.endswith(b"\r\n\r\nserved file"), served)
            for escape in ("/link/secret.txt", "/../outside/secret.txt", "/%2e%2e/outside/secret.txt"):
                self.assertNotIn(b"secret", fetch(escape), escape)

            # Files are sent as they are: a downloaded program does not run, an include is
            # not followed.
            marker = os.path.join(self.outside, "ran")
            program = os.path.join(self.documents, "run.cgi")
            with open(program, "w") as f:
                f.write("#!/bin/sh\ntouch %s\necho Content-Type: text/plain\necho\necho ran\n" % marker)
            os.chmod(program, 0o755)
            with open(os.path.join(self.documents, "page.shtml"), "w") as f:
                f.write('<!--#include file="served.txt" -->')
            answer = fetch("/run.cgi")
            self.assertIn(b"touch " + marker.encode(), answer)
            self.assertFalse(os.path.exists(marker))
            answer = fetch("/page.shtml")
            self.assertIn(b'<!--#include file="served.txt" -->', answer)
            self.assertNotIn(b"served file", answer)

            with open(os.path.join(self.documents, "quit.txt"), "w") as f:
                f.write("quit")
            output, _ = game.communicate(timeout=120)
        finally:
            if game.poll() is None:
                game.kill()
                game.communicate()
        self.assertEqual(game.returncode, 0, output)
        logs = [line[len("[lua-log] "):] for line in output.splitlines() if line.startswith("[lua-log] ")]
        requests = [line for line in logs if line.startswith("request ")]
        self.assertEqual(logs[0], "started 13140,13141,13142,13143,13144,13145,13146", output)
        self.assertEqual(requests[:2], ["request GET /hello [a=1]", "request GET /silent []"], output)
        # The dump never reached the handler; the busy request neither.
        self.assertEqual(requests[2:], ["request GET %s []" % handled, "request GET /unregister []"], output)
        self.assertEqual(logs[-1], "done", output)


    def test_only_the_start_option_opens_the_server_off_loopback(self):
        """The settings, which scripts can write, keep the server on loopback; the start option
        moves it. Either way it logs where it listens."""
        elsewhere = other_address()
        rows = [
            ("settings any address", {"DebugWebServerBindAddress": "0.0.0.0"}, {}, "127.0.0.1"),
            ("settings another loopback address", {"DebugWebServerBindAddress": "127.0.0.3"}, {}, "127.0.0.3"),
            ("start option", {"DebugWebServerBindAddress": "127.0.0.3"},
             {"VOSTEL_DEBUG_SERVER_ADDRESS": "0.0.0.0"}, "0.0.0.0"),
        ]
        for name, settings, env, listens in rows:
            with self.subTest(name):
                quit_file = os.path.join(self.documents, "quit.txt")
                if os.path.exists(quit_file):
                    os.remove(quit_file)
                game = self.start_game(settings, env)
                try:
                    at = "127.0.0.3" if listens == "127.0.0.3" else "127.0.0.1"
                    for _ in range(600):
                        if reachable(at) or game.poll() is not None:
                            break
                        time.sleep(0.1)
                    self.assertTrue(reachable(at), "the server never listened on " + at)
                    if listens != "0.0.0.0":
                        self.assertFalse(reachable("127.0.0.4"))
                        if elsewhere is not None:
                            self.assertFalse(reachable(elsewhere))
                    with open(quit_file, "w") as f:
                        f.write("quit")
                    output, _ = game.communicate(timeout=120)
                finally:
                    if game.poll() is None:
                        game.kill()
                        game.communicate()
                self.assertEqual(game.returncode, 0, output)
                self.assertIn("TamHttpServer: listening on %s:13140," % listens, output)


if __name__ == "__main__":
    unittest.main()
