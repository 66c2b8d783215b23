#!/usr/bin/env python3
"""Call, reply and pushed-message packets of the RMI wire, and the scripted-peer
scenarios of the client's call tests.

The packets are built here from the message layouts alone, independently of the
client's code:
  packet  = [mask length as a size][mask bytes][data]
  data    = kind byte and header written in full (bit mark off), then the values in
            bit-mark mode: each number or size spends one mask bit (1: zero, left out of
            the data; 0: written in full), a string spends the bit of its size
  mask    = bits most significant first; complete bytes always kept, a last partial
            byte kept only when it holds a 1 bit
  call    = kind 0 (or 2), request id int, flag byte (1), method id unsigned short
  reply   = kind 1 (or 3), request id int, status byte
  push    = kind 4, message id as a size, key list, target list (bit mark off), body
  exception body = message string, code int
Numbers are little-endian; a size is one byte below 255, else 0xFF and a 4-byte int.

Run as `rmi_calls.py NAME [ARG]`: prints the JSON script of scenario NAME for
rmi_peer.py. `rmi_calls.py --check` runs the module's own checks.
"""

import json
import struct
import sys

KIND_CALL = 0
KIND_REPLY = 1
KIND_REDIRECTED_REPLY = 3
KIND_MESSAGE = 4


def size_bytes(n):
    if n < 255:
        return bytes([n])
    return b"\xff" + struct.pack("<i", n)


class Values:
    """Values written after a header: bit-mark mode."""

    def __init__(self):
        self.data = bytearray()
        self.bits = []

    def _number(self, fmt, value):
        if value == 0:
            self.bits.append(1)
        else:
            self.bits.append(0)
            self.data += struct.pack(fmt, value)
        return self

    def byte(self, value):
        return self._number("<B", value)

    def short(self, value):
        return self._number("<h", value)

    def int(self, value):
        return self._number("<i", value)

    def long(self, value):
        return self._number("<q", value)

    def size(self, n):
        if n == 0:
            self.bits.append(1)
        else:
            self.bits.append(0)
            self.data += size_bytes(n)
        return self

    def string(self, text):
        raw = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        self.size(len(raw))
        self.data += raw
        return self

    def exception(self, message, code):
        return self.string(message).int(code)

    def mask(self):
        out = bytearray()
        for start in range(0, len(self.bits), 8):
            chunk = self.bits[start:start + 8]
            value = 0
            for index, bit in enumerate(chunk):
                if bit:
                    value |= 0x80 >> index
            if len(chunk) == 8 or value != 0:
                out.append(value)
        return bytes(out)


def packet(head, values=None):
    values = values or Values()
    mask = values.mask()
    return size_bytes(len(mask)) + mask + head + bytes(values.data)


def call_packet(request_id, method_id, values=None, kind=KIND_CALL, flag=1):
    head = bytes([kind]) + struct.pack("<iBH", request_id, flag, method_id)
    return packet(head, values)


def reply_packet(request_id, status, values=None, kind=KIND_REPLY):
    head = bytes([kind]) + struct.pack("<iB", request_id, status)
    return packet(head, values)


def key_list(keys):
    out = size_bytes(len(keys))
    for part1, part2, part3, part4 in keys:
        out += struct.pack("<BhBi", part1, part2, part3, part4)
    return out


def message_packet(message_id, values=None, keys=(), targets=()):
    head = bytes([KIND_MESSAGE]) + size_bytes(message_id) + key_list(keys) + key_list(targets)
    return packet(head, values)


def int_arg(value):
    return Values().int(value)


def script(steps, timeout=10):
    return {"timeout": timeout, "steps": steps}


def frame_of(*packets):
    return {"group": [p.hex() for p in packets]}


def expect(*packets):
    return dict(op="expect_frame", **frame_of(*packets))


def send(*packets):
    return dict(op="send_frame", **frame_of(*packets))


# Scenarios. Each matches one test of the client (tests/rmi/nxe/CallTest.cpp), which
# makes its calls on a fresh session: request ids run 1, 2, ...

def scenario_reply():
    """A one-way call and a call with one int argument leave in one frame; the reply
    carries an int and a string. Then a call whose int argument is 0 (a mask byte)."""
    return script([
        {"op": "accept"},
        expect(call_packet(0, 9), call_packet(1, 7, int_arg(5))),
        send(reply_packet(1, 0, Values().int(42).string("forty-two"))),
        expect(call_packet(2, 7, int_arg(0))),
        send(reply_packet(2, 0)),
        {"op": "expect_close"},
    ])


SERVER_EXCEPTIONS = [
    # (status, message, code)
    (2, "no such player", 7),
    (3, "rate limited", 30001),
    (4, "method gone", 4),
    (5, "\u00e9chec", -12),
]


def scenario_exceptions():
    """Statuses 2 to 5 carry the server's message and code; status 1 is the server's
    time-out; a status 2 body cut after its message is a read error."""
    calls = [call_packet(i + 1, 20 + i, int_arg(i)) for i in range(len(SERVER_EXCEPTIONS) + 2)]
    replies = [reply_packet(i + 1, status, Values().exception(message, code))
               for i, (status, message, code) in enumerate(SERVER_EXCEPTIONS)]
    n = len(SERVER_EXCEPTIONS)
    replies.append(reply_packet(n + 1, 1))
    replies.append(reply_packet(n + 2, 2, Values().string("cut short")))
    return script([
        {"op": "accept"},
        expect(*calls),
        send(*replies),
        {"op": "expect_close"},
    ])


def scenario_timeout():
    """The peer stays silent on call 1; after the client's time-out it answers call 1
    late and call 2 in time, in one frame."""
    return script([
        {"op": "accept"},
        expect(call_packet(1, 31, int_arg(1))),
        expect(call_packet(2, 32, int_arg(2))),
        send(reply_packet(1, 0, int_arg(100)), reply_packet(2, 0, int_arg(200))),
        {"op": "expect_close"},
    ])


def scenario_close():
    """Three calls pending when the peer closes."""
    return script([
        {"op": "accept"},
        expect(*[call_packet(i, 40 + i, int_arg(i)) for i in (1, 2, 3)]),
        {"op": "close"},
    ])


def scenario_mixed():
    """One frame: replies with ids 0 and -5 (ignored), a redirected reply (dropped), a
    reply, a pushed message, a reply. Then the connection still works."""
    push = message_packet(77, Values().int(5).string("gold"), targets=[(1, 2, 3, 4)])
    return script([
        {"op": "accept"},
        expect(call_packet(1, 51, int_arg(1)), call_packet(2, 52, int_arg(2))),
        send(reply_packet(0, 0, int_arg(9)), reply_packet(-5, 0, int_arg(9)),
             reply_packet(2, 0, int_arg(9), kind=KIND_REDIRECTED_REPLY),
             reply_packet(1, 0, int_arg(10)), push, reply_packet(2, 0, int_arg(20))),
        expect(call_packet(3, 53, int_arg(3))),
        send(reply_packet(3, 0, int_arg(30))),
        {"op": "expect_close"},
    ])


def scenario_refused(kind):
    """A message the client refuses (a call from the server, or an unknown kind) ends the
    connection; the reply after it in the same frame is never handled."""
    kind = int(kind)
    if kind in (0, 2):
        refused = call_packet(5, 99, int_arg(1), kind=kind)
    else:
        refused = reply_packet(1, 0, int_arg(1), kind=kind)
    return script([
        {"op": "accept"},
        expect(call_packet(1, 61, int_arg(1)), call_packet(2, 62, int_arg(2))),
        send(refused, reply_packet(1, 0, int_arg(10))),
        {"op": "expect_close"},
    ])


def scenario_held():
    """Calls made before the connection exists are held and leave when it comes up:
    held replies first, then held one-way calls."""
    return script([
        {"op": "accept"},
        expect(call_packet(1, 71, int_arg(7)), call_packet(0, 72, int_arg(8))),
        send(reply_packet(1, 0, int_arg(70))),
        {"op": "expect_close"},
    ])


SCENARIOS = {
    "reply": scenario_reply,
    "exceptions": scenario_exceptions,
    "timeout": scenario_timeout,
    "close": scenario_close,
    "mixed": scenario_mixed,
    "refused": scenario_refused,
    "held": scenario_held,
}


def check():
    """Known encodings from the layouts' own examples."""
    # Bit mark on, int 0, int 7, "", "ab": mask 0xA0.
    v = Values().int(0).int(7).string("").string("ab")
    assert packet(b"", v).hex() == "01a00700000002" + "6162", packet(b"", v).hex()
    # Eight non-zero ints: one complete zero mask byte is sent.
    v = Values()
    for _ in range(8):
        v.int(1)
    assert packet(b"", v)[:2] == b"\x01\x00"
    # A call header with request id 0 keeps its four zero bytes.
    assert call_packet(0, 1).hex() == "000000000000010100"
    # Block header with id 300 and empty lists; a key list with key (1, 2, 3, 4).
    assert message_packet(300)[2:] == bytes.fromhex("ff2c0100000000")
    assert key_list([(1, 2, 3, 4)]).hex() == "010102000304000000"
    for name, make in SCENARIOS.items():
        json.dumps(make(0) if name == "refused" else make())
    print("rmi_calls: checks passed")


def main(argv):
    if len(argv) > 1 and argv[1] == "--check":
        check()
        return 0
    if len(argv) < 2 or argv[1] not in SCENARIOS:
        print("usage: rmi_calls.py NAME [ARG] | --check; names: %s" % ", ".join(sorted(SCENARIOS)),
              file=sys.stderr)
        return 2
    print(json.dumps(SCENARIOS[argv[1]](*argv[2:])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
