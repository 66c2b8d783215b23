"""Reads a script package made by gxpack: XXTEA under the package key, a zip archive whose
first entry is the module table (a count, then key and chunk pairs)."""
import io
import os
import re
import struct
import zipfile

DELTA = 0x9E3779B9


def package_key(source_dir):
    """The first 16 bytes of the package key, as engine/base/Keys.h defines it."""
    with open(os.path.join(source_dir, "engine", "io", "Keys.h"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"#define GX_SCRIPT_PACKAGE_KEY((?:.*\\\n)*.*)", text).group(1)
    key = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', block))
    key = bytes(key, "ascii").decode("unicode_escape").encode("latin-1")
    return (key[:16] + b"\0" * 16)[:16]


def xxtea_decrypt(data, key):
    n = len(data) // 4
    if n < 2 or len(data) % 4:
        raise ValueError("not an XXTEA block")
    v = list(struct.unpack("<%dI" % n, data))
    k = struct.unpack("<4I", key)
    rounds = 6 + 52 // n
    total = (rounds * DELTA) & 0xFFFFFFFF
    y = v[0]
    for _ in range(rounds):
        e = (total >> 2) & 3
        for p in range(n - 1, -1, -1):
            z = v[p - 1] if p > 0 else v[n - 1]
            mx = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z)))
            v[p] = (v[p] - mx) & 0xFFFFFFFF
            y = v[p]
        total = (total - DELTA) & 0xFFFFFFFF
    length = v[-1]
    if length > 4 * n - 4:
        raise ValueError("wrong key or damaged package")
    return struct.pack("<%dI" % n, *v)[:length]


def _read_size(buf, pos):
    first = buf[pos]
    if first != 255:
        return first, pos + 1
    return struct.unpack_from("<i", buf, pos + 1)[0], pos + 5


def read_modules(path, key):
    """[(key, chunk bytes)] of the package, in table order."""
    with open(path, "rb") as f:
        plain = xxtea_decrypt(f.read(), key)
    with zipfile.ZipFile(io.BytesIO(plain)) as archive:
        table = archive.read(archive.infolist()[0])
    count, pos = _read_size(table, 0)
    modules = []
    for _ in range(count):
        size, pos = _read_size(table, pos)
        name = table[pos:pos + size].decode("utf-8")
        pos += size
        size, pos = _read_size(table, pos)
        modules.append((name, table[pos:pos + size]))
        pos += size
    return modules
