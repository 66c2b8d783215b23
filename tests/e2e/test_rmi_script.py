#!/usr/bin/env python3
"""Scripts reach game servers through the RMI glue: a script package run by vostel talks to
the repository's scripted game-server peers, which check every byte the client sends."""
import json
import os
import re
import plistlib
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PEER_DIR = os.path.join(HERE, "..", "rmi", "peer")
sys.path.insert(0, PEER_DIR)
from rmi_calls import (Values, call_packet, expect, int_arg, message_packet, reply_packet,  # noqa: E402
                       script, send)

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
GAME_SERVER = os.environ.get("RMI_GAME_SERVER", os.path.join(BINARY_DIR, "tests", "e2e", "rmi_game_server"))


def start_peer(steps, timeout):
    peer = subprocess.Popen([sys.executable, os.path.join(PEER_DIR, "rmi_peer.py")], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    peer.stdin.write(json.dumps(script(steps, timeout=timeout)))
    peer.stdin.close()
    return peer, int(peer.stdout.readline())


def closed_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


class RmiScript(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-rmi-")
        self.bundle = os.path.join(self.tmp, "bundle")
        os.makedirs(self.bundle)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        subprocess.run([GXPACK, os.path.join(HERE, "rmi_script"), os.path.join(self.bundle, "PelvarnS_arm64")],
                       check=True, stdout=subprocess.DEVNULL)
        self.peers = []

    def tearDown(self):
        for peer in self.peers:
            if peer.poll() is None:
                peer.kill()
            peer.wait()
            peer.stdout.close()
            if peer.stdin and not peer.stdin.closed:
                peer.stdin.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def peer(self, steps, timeout=60):
        process, port = start_peer(steps, timeout)
        self.peers.append(process)
        return port

    def run_script(self, peer, refused, abandoned):
        env = dict(os.environ, VOSTEL_DATA_ROOT=os.path.join(self.tmp, "data"), VOSTEL_BUNDLE_DIR=self.bundle,
                   RMI_PEER=peer, RMI_REFUSED=refused, RMI_ABANDON=abandoned)
        result = subprocess.run([BIN, "--headless", "--seconds", "90"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def check_script_log(self, output, peer, refused, abandoned):
        logs = [line[len("[lua-log] "):] for line in output.splitlines() if line.startswith("[lua-log] ")]
        # The engine's text of a short read ends with where it was raised.
        # The path is relative or absolute depending on how the build names sources.
        logs = [re.sub(r" \S*CSerializeStream\.cpp:\d+$", "", line) if line.startswith("script error") else line
                for line in logs]
        session1 = [line for line in logs if line.startswith(("event 1 ", "reply", "read", "exception", "message",
                                                               "after", "script error", "new", "reopen"))]
        self.assertEqual(session1, [
            "event 1 1 0 %s 0" % peer,
            "new handler",
            "event 1 1 0 %s 0" % peer,
            "reopen: false",
            "reply 1: 42 forty-two",
            "script error: code:10008 what:CSerializeStream::checkReadLength CSerializeStream::read(int& lv)",
            "read past the reply: 0",
            "message on 1: 5 gold",
            "exception 2: 7 no such player",
            "exception 3: 20003 CTimeOutException",
            "exception 4: 20005 CConnectionClosedException",
            # Two frames came in: the reply with the message, and the exception.
            "new handler",
            "event 1 2 0 %s 2" % peer,
            "after close: sent 0",
        ], output)
        self.assertEqual(logs[:4], ["create: true", "create refused endpoint: true", "create abandoned: true",
                                    "second id on one endpoint: false"])
        self.assertIn("invokeError", logs)
        self.assertIn("event 2 3 111 %s 0" % refused, logs)
        self.assertIn("event 3 1 0 %s 0" % abandoned, logs)
        self.assertIn("event 3 2 0 %s 0" % abandoned, logs)
        self.assertEqual(logs[-2:], ["abandoned session closes: 1", "done"])
        self.assertNotIn("unexpected", output)

    def test_against_the_scripted_peer_that_checks_every_byte(self):
        port = self.peer([
            {"op": "accept"},
            # The call made while connecting, sent once connected.
            expect(call_packet(1, 7, Values().int(5).string("hi"))),
            send(reply_packet(1, 0, Values().int(42).string("forty-two")),
                 message_packet(77, Values().int(5).string("gold"))),
            expect(call_packet(2, 8, int_arg(2))),
            send(reply_packet(2, 2, Values().exception("no such player", 7))),
            # Call 3 gets no answer; call 4 comes after its time-out.
            expect(call_packet(3, 9, int_arg(3))),
            expect(call_packet(4, 10, int_arg(4))),
            {"op": "close"},
        ])
        abandon_port = self.peer([{"op": "accept"}, {"op": "expect_close"}])
        peer, refused, abandoned = ("127.0.0.1:%d" % p for p in (port, closed_port(), abandon_port))
        output = self.run_script(peer, refused, abandoned)
        for process in self.peers:
            process.wait(timeout=60)
            self.assertIn("PEER OK", process.stdout.read(), output)
        self.check_script_log(output, peer, refused, abandoned)

    def test_against_a_game_server_built_on_our_engine(self):
        server = subprocess.Popen([GAME_SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.peers.append(server)
        port = int(server.stdout.readline())
        # Another endpoint text for the same server: one script id per endpoint.
        peer, refused, abandoned = "127.0.0.1:%d" % port, "127.0.0.1:%d" % closed_port(), "localhost:%d" % port
        output = self.run_script(peer, refused, abandoned)
        server.stdin.close()
        self.assertEqual(server.wait(timeout=60), 0)
        self.check_script_log(output, peer, refused, abandoned)


if __name__ == "__main__":
    unittest.main()
