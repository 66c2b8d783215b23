#!/usr/bin/env python3
"""Writes the seed inputs of the RMI fuzz targets into tests/fuzz/<target>/seeds/.

Small valid inputs, encoded here independently of the C++ code, one per shape the
targets read. Run it again after changing a target's input layout:
    /usr/bin/python3 tests/fuzz/rmi_seeds.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))


class Values:
    """The value stream: little-endian numbers, sizes in one byte or 0xFF + 4 bytes; with
    the bit mark each number and size spends a mask bit (1: zero, left out)."""

    def __init__(self, mark=False):
        self.mark = mark
        self.bits = []
        self.data = b""

    def _number(self, fmt, value):
        if self.mark:
            self.bits.append(1 if value == 0 else 0)
            if value == 0:
                return self
        self.data += struct.pack("<" + fmt, value)
        return self

    def byte(self, v): return self._number("B", v)
    def short(self, v): return self._number("h", v)
    def int(self, v): return self._number("i", v)
    def long(self, v): return self._number("q", v)
    def double(self, v): return self._number("d", v)

    def size(self, n):
        if self.mark:
            self.bits.append(1 if n == 0 else 0)
            if n == 0:
                return self
        self.data += bytes([n]) if n < 255 else b"\xff" + struct.pack("<I", n)
        return self

    def text(self, s):
        raw = s.encode("utf-8") if isinstance(s, str) else s
        self.size(len(raw))
        self.data += raw
        return self

    def mark_on(self):
        self.mark = True
        return self

    def mask(self):
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            chunk = self.bits[i:i + 8]
            byte = sum(b << (7 - j) for j, b in enumerate(chunk))
            # Complete bytes are kept; a last, partial byte only when it holds a 1 bit.
            if len(chunk) == 8 or byte:
                out.append(byte)
        return bytes(out)

    def packet(self):
        mask = self.mask()
        return bytes([len(mask)]) + mask + self.data


def frame(payload, flag=0x10):
    return bytes([flag]) + struct.pack("<I", len(payload)) + payload


def entry(packet):
    n = len(packet)
    return (bytes([n]) if n < 255 else b"\xff" + struct.pack("<I", n)) + packet


def write(target, name, data):
    folder = os.path.join(ROOT, target, "seeds")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Stream ops of RmiStreamFuzz: byte bool short int long float double string wstring
# exception size markbit block callheader replyheader.
OP = {k: i for i, k in enumerate(
    "byte bool short int long float double string wstring exception size markbit block call reply".split())}


def stream_seed(name, mode, ops, data):
    write("rmi_stream", name, bytes([mode, len(ops)]) + bytes(OP[o] for o in ops) + data)


def seeds_stream():
    stream_seed("plain-numbers", 0, ["byte", "bool", "short", "int", "long", "float", "double"],
                Values().byte(7).byte(1).short(-2).int(70000).long(1 << 40).data
                + struct.pack("<f", 1.5) + struct.pack("<d", -0.25))
    stream_seed("plain-texts", 0, ["string", "wstring", "exception", "size"],
                Values().text("hi").text("é€😀").text("boom").int(20003).size(300).data)
    marked = Values(mark=True).int(7).text("ok").int(0).long(0).text("")
    stream_seed("marked-packet", 3, ["int", "string", "int", "long", "string", "markbit"], marked.packet())
    stream_seed("call-header", 0, ["call"], Values().int(1).byte(1).short(3).data)
    stream_seed("reply-header", 0, ["reply", "int"], Values().int(1).byte(0).int(9).data)
    block = Values().size(5).size(1).byte(1).short(2).byte(3).int(4).size(0).int(0).data
    stream_seed("message-block", 0, ["block"], block)


def frame_seed(target, name, mode, piece, limit_selector, data):
    write(target, name, bytes([mode, piece, limit_selector]) + data)


def seeds_frame():
    frames = frame(b"hello") + frame(b"x", 0x20) + frame(b"")
    frame_seed("rmi_frame", "three-frames", 0, 0, 15, frames)
    frame_seed("rmi_frame", "three-frames-in-pieces", 0, 3, 15, frames)
    frame_seed("rmi_frame", "gateway-byte-by-byte", 1, 1, 15, frames)
    frame_seed("rmi_frame", "second-packet-refused", 0x12, 0, 15, frames)
    frame_seed("rmi_frame", "frame-over-limit", 0, 0, 0, frame(bytes(17)))


def seeds_group():
    big = bytes(i % 251 for i in range(300))
    payload = entry(b"ABC") + entry(big) + entry(b"")
    frames = frame(payload) + frame(entry(b"z"))
    frame_seed("rmi_group", "entries", 0, 0, 255, frames)
    frame_seed("rmi_group", "entries-in-pieces", 1, 7, 255, frames)
    frame_seed("rmi_group", "entry-overruns-frame", 0, 0, 255, frame(b"\x05AB"))


def message(kind, header, body=None):
    v = Values().byte(kind)
    header(v)
    v.mark_on()
    if body:
        body(v)
    return v.packet()


def seeds_packet():
    reply = message(1, lambda v: v.int(1).byte(0),
                    lambda v: v.int(33).text("done").text("wide é").double(2.5))
    failure = message(1, lambda v: v.int(2).byte(2), lambda v: v.text("no such thing").int(20005))
    pushed = message(4, lambda v: v.size(5).size(0).size(0), lambda v: v.text("news").long(12))
    call = message(0, lambda v: v.int(9).byte(1).short(7))
    replies = frame(entry(reply) + entry(pushed)) + frame(entry(failure))
    write("rmi_packet", "replies-and-push", b"\x00" + replies)
    write("rmi_packet", "replies-in-pieces", b"\x05" + replies)
    write("rmi_packet", "refused-call", b"\x00" + frame(entry(call)))


def seeds_endpoint():
    for name, text in [("host-port", "game.example:8001"), ("no-port", "localhost"),
                       ("ipv6-like", "[::1]:80"), ("empty-parts", ":")]:
        folder = os.path.join(ROOT, "rmi_endpoint", "seeds")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode())


if __name__ == "__main__":
    seeds_stream()
    seeds_frame()
    seeds_group()
    seeds_packet()
    seeds_endpoint()
