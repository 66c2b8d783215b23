#!/usr/bin/env python3
"""Checks the scripted peer on its own: a plain-socket client drives it and it must
accept the right bytes and refuse the wrong ones."""

import json
import os
import socket
import struct
import subprocess
import sys
import time
import unittest

PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rmi_peer.py")


def frame(payload, flag=0x10):
    return bytes([flag]) + struct.pack("<I", len(payload)) + payload


def group(*packets):
    out = b""
    for p in packets:
        out += (bytes([len(p)]) if len(p) < 255 else b"\xff" + struct.pack("<i", len(p))) + p
    return out


class PeerRun:
    def __init__(self, steps, timeout=5):
        self.proc = subprocess.Popen([sys.executable, PEER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.proc.stdin.write(json.dumps({"timeout": timeout, "steps": steps}).encode())
        self.proc.stdin.close()
        self.port = int(self.proc.stdout.readline())
        self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=5)

    def recv_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                break
            data += chunk
        return data

    def finish(self):
        self.sock.close()
        out = self.proc.stdout.read().decode()
        self.proc.stdout.close()
        code = self.proc.wait(timeout=10)
        return code, out


class PeerTest(unittest.TestCase):
    def test_accepts_gateway_and_group(self):
        run = PeerRun([{"op": "accept"}, {"op": "expect_gateway", "endpoint": "h:1"},
                       {"op": "expect_frame", "group": ["414243", {"fill": 7, "size": 300}]}])
        run.sock.sendall(b"tgw_l7_forward\r\nHost: h:1\r\n\r\n" + frame(group(b"ABC", b"\x07" * 300)))
        code, out = run.finish()
        self.assertEqual(code, 0, out)
        self.assertIn("PEER OK", out)

    def test_refuses_wrong_flag(self):
        run = PeerRun([{"op": "accept"}, {"op": "expect_frame", "payload": "41"}])
        run.sock.sendall(frame(b"A", flag=0x20))
        code, out = run.finish()
        self.assertEqual(code, 1)
        self.assertIn("flag 0x20", out)

    def test_refuses_wrong_group(self):
        run = PeerRun([{"op": "accept"}, {"op": "expect_frame", "group": ["41", "42"]}])
        run.sock.sendall(frame(group(b"A")))
        code, out = run.finish()
        self.assertEqual(code, 1)
        self.assertIn("PEER FAIL", out)

    def test_sends_cut_frames_and_closes(self):
        run = PeerRun([{"op": "accept"},
                       {"op": "send_frames", "frames": [{"group": ["0102"]}, {"payload": "", "flag": 32}],
                        "cut_every": 2, "gap_ms": 1},
                       {"op": "send_frame", "payload": "", "length": 0x80001},
                       {"op": "close"}])
        got = run.recv_exact(8 + 5 + 5)
        self.assertEqual(got, frame(group(b"\x01\x02")) + frame(b"", flag=0x20) + b"\x10\x01\x00\x08\x00")
        self.assertEqual(run.sock.recv(1), b"")
        code, out = run.finish()
        self.assertEqual(code, 0, out)

    def test_echo(self):
        run = PeerRun([{"op": "accept"}, {"op": "echo_frames", "count": 2}])
        data = frame(b"x" * 64) + frame(bytes(range(200)))
        run.sock.sendall(data)
        self.assertEqual(run.recv_exact(len(data)), data)
        code, out = run.finish()
        self.assertEqual(code, 0, out)

    def test_times_out(self):
        start = time.monotonic()
        run = PeerRun([{"op": "accept"}, {"op": "expect_frame", "payload": "41"}], timeout=0.5)
        run.proc.wait(timeout=5)  # the client stays connected and silent
        code, out = run.finish()
        self.assertEqual(code, 1)
        self.assertIn("time-out", out)
        self.assertLess(time.monotonic() - start, 5)


if __name__ == "__main__":
    unittest.main()
