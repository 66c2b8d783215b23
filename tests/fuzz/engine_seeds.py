#!/usr/bin/env python3
"""Writes the seed corpora and the regression inputs of the engine's and the host's fuzz
targets (run from anywhere; rewrites tests/fuzz/<target>/seeds and regressions). The JPEG,
TIFF and WebP seeds of the image target are small files written by those libraries' own
encoders and are kept as they are."""

import io
import os
import struct
import zipfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))


def put(target, kind, name, data):
    folder = os.path.join(ROOT, target, kind)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed(target, name, data):
    put(target, "seeds", name, data)


def regression(target, name, data):
    put(target, "regressions", name, data)


TEXT = b"sprite texture atlas label node " * 8


def gxz(stream, size, tag=b"!", version=0):
    return b"GXZ" + tag + struct.pack(">HH", 0, version) + b"\0" * 4 + struct.pack(">I", size) + stream


def compressed_data():
    z = zlib.compress(TEXT)
    gz = zlib.compressobj(6, zlib.DEFLATED, 31)
    gzip = gz.compress(TEXT) + gz.flush()
    seed("compressed_data", "zlib", b"\x00" + z)
    seed("compressed_data", "gzip", b"\x03" + gzip)
    seed("compressed_data", "gxz", b"\x01" + gxz(z, len(TEXT)))
    seed("compressed_data", "gxz-v2", b"\x01" + gxz(z, len(TEXT), version=2))
    seed("compressed_data", "nz", b"\x02" + b"NZ!\x01" + struct.pack(">I", len(TEXT)) + z)
    # Headers declaring 4 GiB for a few bytes: refused before anything is allocated.
    regression("compressed_data", "gxz-declares-4gib", b"\x01" + gxz(b"\x78\x9c\x03\x00\x00\x00\x00\x01\x00", 0xFFFFFFFF))
    regression("compressed_data", "nz-declares-4gib",
               b"\x02" + b"NZ!\x01" + struct.pack(">I", 0xFFFFFFFF) + b"\x78\x9c\x03\x00\x00\x00\x00\x01\x00")


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, data in entries:
            # a fixed time stamp keeps the seeds the same on every run
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = method
            archive.writestr(info, data)
    return buffer.getvalue()


def zip_():
    seed("zip", "two-entries", zip_bytes([("a.txt", TEXT), ("dir/b.txt", b"bee")]))
    seed("zip", "stored", zip_bytes([("s.txt", b"stored bytes")], zipfile.ZIP_STORED))
    seed("zip", "empty-entry", zip_bytes([("e", b"")]))
    # An entry that declares an uncompressed size of nearly 4 GiB in both headers.
    data = bytearray(zip_bytes([("x", b"x")]))
    local = data.find(b"PK\x03\x04")
    central = data.find(b"PK\x01\x02")
    data[local + 22:local + 26] = struct.pack("<I", 0xFFFFFFFE)
    data[central + 24:central + 28] = struct.pack("<I", 0xFFFFFFFE)
    regression("zip", "entry-declares-4gib", bytes(data))


def xxtea_encipher(plain, key):
    key = (key + b"\0" * 16)[:16]
    k = struct.unpack("<4I", key)
    n = (len(plain) + 3) // 4 + 1
    v = list(struct.unpack("<%dI" % (n - 1), plain + b"\0" * ((n - 1) * 4 - len(plain)))) + [len(plain)]
    delta, total, z = 0x9E3779B9, 0, v[n - 1]
    for _ in range(6 + 52 // n):
        total = (total + delta) & 0xFFFFFFFF
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = (((z >> 5) ^ (y << 2) & 0xFFFFFFFF) + ((y >> 3) ^ (z << 4) & 0xFFFFFFFF)) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))
            v[p] = (v[p] + mx) & 0xFFFFFFFF
            z = v[p]
    return struct.pack("<%dI" % n, *v)


def xxtea():
    for name, key, plain in [("short", b"key", b"hello"), ("long", b"0123456789abcdef", TEXT), ("empty", b"k", b"")]:
        seed("xxtea", name, bytes([len(key)]) + key + xxtea_encipher(plain, key))


SCRAMBLE_KEY = b"q7Vd#Lw2!mZ8rTe4@Hk9xPc1$Ya6nBf3"  # the default of GX_FILE_SCRAMBLE_KEY


def scramble_tables():
    m = (1 << 64) - 1
    state = 1469598103934665603
    for b in SCRAMBLE_KEY:
        state = ((state ^ b) * 1099511628211) & m
    out = []
    for _ in range(258):
        state = (state + 0x9E3779B97F4A7C15) & m
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & m
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & m
        out.append((z ^ (z >> 31)) & 0xFF)
    return out[:256], out[256], out[257] | 1


def scramble(content, key, mode):
    lead, counter, step = scramble_tables()
    offsets = [(lead[(key + 64 * s) & 0xFF] ^ (key * (2 * s + 3))) & 0xFF for s in range(4)]
    stored = bytearray()
    for i, c in enumerate(content):
        stored.append((c - counter - offsets[(mode >> (2 * (i & 3))) & 3]) & 0xFF)
        counter = (counter + step) & 0xFF
    length = len(content) + 6
    index = (mode >> 6) * 64 + key
    l = length
    while l:
        index += l & 0xFF
        l >>= 8
    total = sum(stored) & 0xFFFF
    check = lead[key ^ 0xA5] ^ lead[mode] ^ 0x3C
    return bytes([lead[index & 0xFF]]) + bytes(stored) + struct.pack(">HBBB", total, check, key, mode)


def scrambled_file():
    # lead byte, stored bytes, 16-bit sum, check, key, mode: see FileScrambler.h. Plain data
    # and a near miss are seeds too; the fuzzer finds the checks from the comparisons.
    seed("scrambled_file", "plain", TEXT)
    seed("scrambled_file", "six-bytes", b"\x00" * 6)
    seed("scrambled_file", "scrambled-text", scramble(TEXT, 0x5A, 0b11100100))
    seed("scrambled_file", "scrambled-one-byte", scramble(b"x", 0, 0))


def tga(kind, width, height, depth, body, descriptor=0):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, width, height, depth, descriptor) + body


def pvr3(format_value, width, height, body, levels=1):
    return (b"PVR\x03" + struct.pack("<IQIIIIIIII", 0, format_value, 0, 0, height, width, 1, 1, 1, levels)[:40] +
            struct.pack("<I", 0) + body)


def pvr2(kind, width, height, body):
    header = struct.pack("<IIIIIIIIIIII", 52, height, width, 0, kind, len(body), 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0)
    return header[:44] + b"PVR!" + struct.pack("<I", 1) + body


def png(width, height):
    raw = b"".join(b"\0" + bytes((x * 40 + y) & 255 for x in range(width * 4)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def image():
    seed("image", "rgba.png", png(4, 3))
    seed("image", "rgb.tga", tga(2, 2, 2, 24, bytes(range(12))))
    seed("image", "rle.tga", tga(10, 4, 1, 32, b"\x83" + b"\x10\x20\x30\xff"))
    seed("image", "grey.tga", tga(3, 2, 2, 8, b"\x00\x40\x80\xff", 0x20))
    seed("image", "rgba8888.pvr", pvr2(0x12, 2, 2, bytes(16)))
    seed("image", "v3-rgba.pvr", pvr3(0x0808080861626772, 2, 2, bytes(16)))
    seed("image", "v3-etc1.pvr", pvr3(6, 8, 8, bytes(32)))
    seed("image", "v3-pvrtc4.pvr", pvr3(2, 8, 8, bytes(32)))
    seed("image", "etc1.pkm", b"PKM 10" + struct.pack(">HHHHH", 0, 4, 4, 4, 4) + bytes(8))
    dds = bytearray(128)
    dds[0:4] = b"DDS "
    struct.pack_into("<III", dds, 4, 124, 0, 4)
    struct.pack_into("<I", dds, 16, 4)
    struct.pack_into("<I", dds, 28, 1)
    dds[84:88] = b"DXT1"
    seed("image", "dxt1.dds", bytes(dds) + bytes(8))
    # A progressive JPEG whose frame claims 30000 x 30000: refused before decompression.
    progressive = bytearray(open(os.path.join(ROOT, "image", "seeds", "progressive.jpg"), "rb").read())
    sof = progressive.find(b"\xff\xc2")
    struct.pack_into(">HH", progressive, sof + 5, 30000, 30000)
    regression("image", "progressive-jpeg-30000-square", bytes(progressive))
    # Level sizes past 32 bits, and an ETC1 width at the top of int.
    regression("image", "pvr2-huge-levels", pvr2(0x12, 0x7FFFFFFF, 0x7FFFFFFF, bytes(64)))
    regression("image", "pvr3-huge-levels", pvr3(0x0808080861626772, 0x7FFFFFFF, 0x40000000, bytes(64)))
    regression("image", "pvr3-etc1-width-int-max", pvr3(6, 0x7FFFFFFF, 4, bytes(64)))
    # 18 bytes of run-length TGA header for 32767 x 32767: no pixels at all.
    regression("image", "rle-tga-header-only", tga(10, 32767, 32767, 8, b""))
    regression("image", "rle-tga-short-stream", tga(10, 64, 64, 32, b"\xff\x01\x02\x03\x04"))


def properties():
    seed("properties", "material",
         "material m\n{\n    technique t\n    {\n        pass p\n        {\n            shader\n            {\n"
         "                vertexShader = a.vert\n                defines = X;Y\n            }\n"
         "            renderState\n            {\n                blend = true\n            }\n        }\n    }\n}\n")
    seed("properties", "inherit-vars",
         "${colour} = 1,0,0,1\nbase b\n{\n    c = ${colour}\n    inner { v = 1 2 3 }\n}\n"
         "derived d : b\n{\n    extra = 4\n}\n/* comment\n */\n// line\n")
    seed("properties", "select", "#a/b\nx a\n{\n    y b\n    {\n        k = v\n    }\n}\n")
    regression("properties", "nested-100000", "a{\n" * 100000)
    chain = "".join("blk b%d : b%d\n{\n    v%d = %d\n}\n" % (i, i + 1, i, i) for i in range(400))
    regression("properties", "inherit-chain-400", chain + "blk b400\n{\n    end = 1\n}\n")
    forward = "blk b0\n{\n    v = 0\n}\n" + "".join("blk b%d : b%d\n{\n}\n" % (i, i - 1) for i in range(1, 400))
    regression("properties", "inherit-chain-400-forward", forward)


def sax():
    for name in ["cdata.xml", "misc.xml", "plist.xml", "richtext.xml", "bom.xml", "broken_unclosed.xml"]:
        seed("sax", name, open(os.path.join(ROOT, "..", "data", "xml", name), "rb").read())
    regression("sax", "nested-25000", "<a>" * 25000 + "</a>" * 25000)


def resource_list():
    seed("resource_list", "game-list", b"\x00" + b"0123456789abcdef0123456789abcdef\n"
         b"ui/icon.png,32,32\n")
    seed("resource_list", "remap", b"\x01" + b"a.png=b.png\nbad line\n")
    seed("resource_list", "raw", b"\x80" + zip_bytes([("list", b"x")]))


def nine_patch():
    def case(width, height, rotated, frame, pixels=b""):
        return bytes([width - 1, height - 1, rotated]) + struct.pack("<4f", *frame) + pixels
    marks = bytes([0, 0, 0, 255] * 3 + [0] * 4) * 4
    seed("nine_patch", "whole", case(4, 4, 0, (0, 0, 4, 4), marks))
    seed("nine_patch", "rotated", case(4, 4, 1, (0, 0, 4, 4), marks))
    regression("nine_patch", "huge-coordinates", case(2, 2, 0, (3e9, -3e9, 1e30, 1e30)))
    regression("nine_patch", "wide-frame-tiny-image", case(1, 1, 1, (0, 0, 2.1e9, 2.1e9), b"\xff" * 4))
    regression("nine_patch", "not-a-number", case(2, 2, 0, (float("nan"), 0, float("inf"), -1)))


def geometry_strings():
    for name, text in [("point", "{1.5,2}"), ("rect", "{{0,0},{10,20}}"), ("bad", "{{1,2},{3}"), ("spaces", " { 1 , 2 } ")]:
        seed("geometry_strings", name, text)


def utf_conversion():
    seed("utf_conversion", "mixed", "héllo 世界 😀".encode())
    seed("utf_conversion", "ascii", b"plain text")
    regression("utf_conversion", "ed-before-less-than", b"\xed\x3c\x80")
    regression("utf_conversion", "f4-before-less-than", b"\xf4\x3c\x80\x80")


def property_list():
    seed("property_list", "xml.plist", open(os.path.join(ROOT, "..", "data", "files", "bundle", "values.plist"), "rb").read())
    seed("property_list", "binary.plist", open(os.path.join(ROOT, "..", "data", "host", "sample.bplist"), "rb").read())


def tga_tilemap():
    # Tile numbers in the red channel (stored blue, green, red): raw and run-length,
    # bottom-up and top-down.
    cells = bytes([0, 0, 7, 0, 0, 0, 5, 6, 1, 0, 0, 0])
    seed("tga_tilemap", "raw.tga", tga(2, 2, 2, 24, cells))
    seed("tga_tilemap", "raw-top.tga", tga(2, 2, 2, 24, cells, 0x20))
    seed("tga_tilemap", "rle.tga", tga(10, 3, 2, 24, b"\x82\x00\x00\x09" + b"\x02\x00\x00\x00\x00\x00\xff\x10\x20\x30", 0x20))
    seed("tga_tilemap", "black.tga", tga(2, 4, 3, 24, bytes(36)))
    seed("tga_tilemap", "deep.tga", tga(2, 1, 1, 32, b"\x01\x02\x03\xff"))
    regression("tga_tilemap", "rle-short", tga(10, 64, 64, 24, b"\xff\x01\x02\x03"))


for make in [compressed_data, zip_, xxtea, scrambled_file, image, properties, sax, resource_list, nine_patch,
             geometry_strings, utf_conversion, property_list, tga_tilemap]:
    make()
