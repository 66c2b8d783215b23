#!/usr/bin/env python3
"""Independent XXTEA encoder for the decryption tests.

Reads lines "KEYHEX DATAHEX" from standard input and writes one line of cipher hex per
input line: the data as little-endian 32-bit words with its length appended as a last
word, enciphered with the published algorithm (delta 0x9e3779b9) under the key cut or
zero-padded to 16 bytes. A "-" in place of the hex stands for an empty key or data.
"""
import struct
import sys

DELTA = 0x9E3779B9
MASK = 0xFFFFFFFF


def encrypt(data: bytes, key: bytes) -> bytes:
    key = (key + b"\0" * 16)[:16]
    k = struct.unpack("<4I", key)
    padded = data + b"\0" * (-len(data) % 4)
    v = list(struct.unpack("<%dI" % (len(padded) // 4), padded)) + [len(data)]
    n = len(v)
    rounds = 6 + 52 // n
    total = 0
    z = v[n - 1]
    for _ in range(rounds):
        total = (total + DELTA) & MASK
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))) & MASK
            v[p] = (v[p] + mx) & MASK
            z = v[p]
    return struct.pack("<%dI" % n, *v)


def main() -> None:
    for line in sys.stdin:
        fields = line.split()
        key = bytes.fromhex(fields[0]) if fields and fields[0] != "-" else b""
        data = bytes.fromhex(fields[1]) if len(fields) > 1 and fields[1] != "-" else b""
        print(encrypt(data, key).hex())


if __name__ == "__main__":
    main()
