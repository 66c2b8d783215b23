#!/usr/bin/env python3
"""A scripted game-server peer for the RMI client's tests.

It listens on 127.0.0.1 on a free port, prints that port alone on its first stdout
line, then runs a JSON script (read from stdin, or from the file named as the first
argument) step by step. It checks every byte it receives and answers with frames of
its own, cut wherever the script says. It prints "PEER OK" and exits 0 when every step
passed; on the first failure it prints "PEER FAIL: <reason>" and exits 1. Every wait
has a time-out, and the whole run has one, so it never hangs.

Wire format it speaks (little-endian):
  frame   = flag byte (0x10; 0x20 is also accepted from the client), 4-byte payload
            length, payload
  group   = entries of [size][packet]; size is one byte below 255, else 0xFF and a
            4-byte int
  gateway = "tgw_l7_forward\\r\\nHost: " + endpoint + "\\r\\n\\r\\n", once, before the
            first frame of a connection

Script: {"timeout": seconds (10), "steps": [step, ...]}. Each step is an object with
"op" and its fields. Byte data ("data" below) is a hex string, or one of
{"text": s}, {"fill": byte, "size": n}, {"pattern": n} (bytes i % 251), or
{"concat": [data, ...]}.

  accept                      wait for the next client connection; later steps use it
  expect_gateway  endpoint    the exact gateway header
  expect_frame    payload: data | group: [data, ...]   one frame with flag 0x10
  expect_bytes    data        exactly these raw bytes
  expect_close                the client closes (end of stream) within the time-out
  expect_silence  ms          nothing arrives for this long
  send_frame      frame       one frame (see below), optionally cut
  send_frames     frames: [frame, ...]   all in one write, optionally cut
  send_raw        data        raw bytes, optionally cut
  close           abort: bool  close the connection (abort: reset instead of FIN)
  sleep           ms
  echo_frames     count       read frames and send each back unchanged

A frame to send is {"payload": data} or {"group": [data, ...]}, with optional "flag"
(default 16) and "length" (a header length that differs from the payload's). Sends
take optional "cuts": [offsets] (the bytes are written in pieces ending at those
offsets) or "cut_every": n, with "gap_ms" (default 5) between pieces.

Later tests extend it by adding ops to STEP_HANDLERS.
"""

import json
import socket
import struct
import sys
import time

FLAG = 0x10
GATEWAY_HEAD = b"tgw_l7_forward\r\nHost: "


class PeerFailure(Exception):
    pass


def make_bytes(desc):
    if isinstance(desc, str):
        return bytes.fromhex(desc)
    if isinstance(desc, dict):
        if "text" in desc:
            return desc["text"].encode("utf-8")
        if "fill" in desc:
            return bytes([desc["fill"] & 0xFF]) * int(desc["size"])
        if "pattern" in desc:
            return bytes(i % 251 for i in range(int(desc["pattern"])))
        if "concat" in desc:
            return b"".join(make_bytes(part) for part in desc["concat"])
    raise PeerFailure("bad byte desc %r" % (desc,))


def encode_size(n):
    if n < 255:
        return bytes([n])
    return b"\xff" + struct.pack("<i", n)


def encode_group(packets):
    return b"".join(encode_size(len(p)) + p for p in packets)


def decode_group(payload):
    packets = []
    pos = 0
    while pos < len(payload):
        size = payload[pos]
        pos += 1
        if size == 0xFF:
            if len(payload) - pos < 4:
                raise PeerFailure("group entry size cut short")
            (size,) = struct.unpack_from("<i", payload, pos)
            pos += 4
        if size < 0 or len(payload) - pos < size:
            raise PeerFailure("group entry of %d bytes runs past the payload" % size)
        packets.append(payload[pos:pos + size])
        pos += size
    return packets


def frame_payload(frame):
    if "group" in frame:
        return encode_group([make_bytes(p) for p in frame["group"]])
    return make_bytes(frame.get("payload", ""))


def encode_frame(frame):
    payload = frame_payload(frame)
    length = frame.get("length", len(payload))
    return bytes([frame.get("flag", FLAG) & 0xFF]) + struct.pack("<I", length & 0xFFFFFFFF) + payload


def describe(data, limit=48):
    text = data[:limit].hex()
    return text + ("... (%d bytes)" % len(data) if len(data) > limit else "")


class Peer:
    def __init__(self, script):
        self.script = script
        self.deadline = time.monotonic() + float(script.get("timeout", 10))
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.conn = None
        self.pending = b""

    @property
    def port(self):
        return self.listener.getsockname()[1]

    def remaining(self):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise PeerFailure("time-out")
        return left

    def need_conn(self):
        if self.conn is None:
            raise PeerFailure("no connection: the script needs an accept step first")
        return self.conn

    def recv_exact(self, n):
        conn = self.need_conn()
        while len(self.pending) < n:
            conn.settimeout(self.remaining())
            try:
                chunk = conn.recv(max(65536, n - len(self.pending)))
            except socket.timeout:
                raise PeerFailure("time-out waiting for %d bytes (have %d)" % (n, len(self.pending)))
            except ConnectionError as error:
                raise PeerFailure("connection lost while waiting for %d bytes: %s" % (n, error))
            if not chunk:
                raise PeerFailure("client closed while %d bytes were expected (have %s)"
                                  % (n, describe(self.pending)))
            self.pending += chunk
        data, self.pending = self.pending[:n], self.pending[n:]
        return data

    def send_cut(self, data, step):
        conn = self.need_conn()
        cuts = list(step.get("cuts", []))
        every = int(step.get("cut_every", 0))
        if every > 0:
            cuts = list(range(every, len(data), every))
        gap = float(step.get("gap_ms", 5)) / 1000.0
        start = 0
        for end in sorted(set(c for c in cuts if 0 < c < len(data))) + [len(data)]:
            conn.sendall(data[start:end])
            start = end
            if end < len(data) and gap > 0:
                time.sleep(gap)

    def read_frame(self):
        header = self.recv_exact(5)
        if header[0] != FLAG:
            raise PeerFailure("frame flag 0x%02x, expected 0x10" % header[0])
        (length,) = struct.unpack("<I", header[1:])
        if length > 0x80000:
            raise PeerFailure("frame length 0x%x above 0x80000" % length)
        return self.recv_exact(length)

    # Steps.

    def step_accept(self, step):
        self.listener.settimeout(self.remaining())
        try:
            conn, _ = self.listener.accept()
        except socket.timeout:
            raise PeerFailure("time-out waiting for a connection")
        if self.conn is not None:
            self.conn.close()
        self.conn = conn
        self.pending = b""

    def step_expect_gateway(self, step):
        wanted = GATEWAY_HEAD + step["endpoint"].encode("utf-8") + b"\r\n\r\n"
        got = self.recv_exact(len(wanted))
        if got != wanted:
            raise PeerFailure("gateway header %r, expected %r" % (got, wanted))

    def step_expect_frame(self, step):
        payload = self.read_frame()
        if "group" in step:
            wanted = [make_bytes(p) for p in step["group"]]
            got = decode_group(payload)
            if got != wanted:
                raise PeerFailure("group of %d packets [%s], expected %d [%s]" % (
                    len(got), ", ".join(describe(p) for p in got),
                    len(wanted), ", ".join(describe(p) for p in wanted)))
        else:
            wanted = make_bytes(step.get("payload", ""))
            if payload != wanted:
                raise PeerFailure("frame payload %s, expected %s" % (describe(payload), describe(wanted)))

    def step_expect_bytes(self, step):
        wanted = make_bytes(step["data"])
        got = self.recv_exact(len(wanted))
        if got != wanted:
            raise PeerFailure("bytes %s, expected %s" % (describe(got), describe(wanted)))

    def step_expect_close(self, step):
        conn = self.need_conn()
        if self.pending:
            raise PeerFailure("unexpected bytes before close: %s" % describe(self.pending))
        while True:
            conn.settimeout(self.remaining())
            try:
                chunk = conn.recv(65536)
            except socket.timeout:
                raise PeerFailure("time-out waiting for the client to close")
            except ConnectionError:
                chunk = b""
            if not chunk:
                return
            raise PeerFailure("unexpected bytes before close: %s" % describe(chunk))

    def step_expect_silence(self, step):
        conn = self.need_conn()
        end = time.monotonic() + float(step.get("ms", 100)) / 1000.0
        while not self.pending:
            left = end - time.monotonic()
            if left <= 0:
                return
            conn.settimeout(left)
            try:
                chunk = conn.recv(65536)
            except socket.timeout:
                return
            if not chunk:
                raise PeerFailure("client closed during an expected silence")
            self.pending += chunk
        raise PeerFailure("unexpected bytes: %s" % describe(self.pending))

    def step_send_frame(self, step):
        self.send_cut(encode_frame(step), step)

    def step_send_frames(self, step):
        self.send_cut(b"".join(encode_frame(f) for f in step["frames"]), step)

    def step_send_raw(self, step):
        self.send_cut(make_bytes(step["data"]), step)

    def step_close(self, step):
        conn = self.need_conn()
        if step.get("abort"):
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        conn.close()
        self.conn = None
        self.pending = b""

    def step_sleep(self, step):
        time.sleep(min(float(step.get("ms", 0)) / 1000.0, self.remaining()))

    def step_echo_frames(self, step):
        for _ in range(int(step.get("count", 1))):
            payload = self.read_frame()
            self.need_conn().sendall(bytes([FLAG]) + struct.pack("<I", len(payload)) + payload)

    def run(self):
        for index, step in enumerate(self.script.get("steps", [])):
            op = step.get("op")
            handler = STEP_HANDLERS.get(op)
            if handler is None:
                raise PeerFailure("step %d: unknown op %r" % (index, op))
            try:
                handler(self, step)
            except PeerFailure as failure:
                raise PeerFailure("step %d (%s): %s" % (index, op, failure))

    def close(self):
        if self.conn is not None:
            self.conn.close()
        self.listener.close()


STEP_HANDLERS = {
    "accept": Peer.step_accept,
    "expect_gateway": Peer.step_expect_gateway,
    "expect_frame": Peer.step_expect_frame,
    "expect_bytes": Peer.step_expect_bytes,
    "expect_close": Peer.step_expect_close,
    "expect_silence": Peer.step_expect_silence,
    "send_frame": Peer.step_send_frame,
    "send_frames": Peer.step_send_frames,
    "send_raw": Peer.step_send_raw,
    "close": Peer.step_close,
    "sleep": Peer.step_sleep,
    "echo_frames": Peer.step_echo_frames,
}


def main(argv):
    if len(argv) > 1:
        with open(argv[1], "r", encoding="utf-8") as source:
            script = json.load(source)
    else:
        script = json.load(sys.stdin)
    peer = Peer(script)
    print(peer.port, flush=True)
    try:
        peer.run()
    except (PeerFailure, OSError, KeyError, ValueError) as failure:
        print("PEER FAIL: %s" % failure, flush=True)
        return 1
    finally:
        peer.close()
    print("PEER OK", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
