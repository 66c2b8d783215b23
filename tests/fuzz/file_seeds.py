#!/usr/bin/env python3
"""Writes the seed corpora of the targets for files a game keeps, unpacks and loads: font
files shown as labels, OBJ material libraries, downloads unpacked to disk, the legacy
settings file and the version file (run from anywhere; rewrites tests/fuzz/<target>/seeds of
those targets):
    /usr/bin/python3 tests/fuzz/file_seeds.py
"""

import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.abspath(__file__))
TARGETS = ["ttf_label", "mtl_file", "zip_download", "legacy_settings", "version_file"]
# The zip_download target's inflate limit.
LIMIT = 1 << 20


def seed(target, name, data):
    folder = os.path.join(ROOT, target, "seeds")
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as archive:
        for name, data in entries:
            # A fixed time, so that the seeds come out the same each run.
            archive.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data, method)
    return out.getvalue()


def declare_size(archive, size):
    """The archive with its first entry's uncompressed size declared as `size`, in the local
    header and in the central directory alike."""
    data = bytearray(archive)
    data[22:26] = struct.pack("<I", size)
    central = data.find(b"PK\x01\x02")
    data[central + 24:central + 28] = struct.pack("<I", size)
    return bytes(data)


def symlink_zip(name, target):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        info = zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0))
        info.create_system = 3
        info.external_attr = 0o120777 << 16
        archive.writestr(info, target)
    return out.getvalue()


def ttf_label():
    with tempfile.TemporaryDirectory() as folder:
        subprocess.check_call([sys.executable, os.path.join(ROOT, "..", "support", "font_writer.py"), "--seeds",
                               folder])
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                seed("ttf_label", name, f.read())


def mtl_file():
    seed("mtl_file", "two.mtl", "newmtl a\nKa 0.1 0.1 0.1\nKd 1 0.5 0.25\nKs 1 1 1\nNs 20\nd 1\nmap_Kd cells.png\n\n"
                                "newmtl b\nKd 0 0 1\nmap_Kd page.png\nmap_bump cells.png\nillum 2\n")
    seed("mtl_file", "missing-texture.mtl", "newmtl a\nmap_Kd nowhere.png\nnewmtl b\nmap_Kd ../cells.png\n")
    seed("mtl_file", "options.mtl", "newmtl a\nmap_Kd -s 2 2 1 -o 0.5 0 0 -clamp on cells.png\nTr 0.5\n"
                                    "Kd 1e38 -1e38 nan\nnewmtl a\nKd 0 1 0\n")
    seed("mtl_file", "empty.mtl", "")


def zip_download():
    seed("zip_download", "files.zip", zip_bytes([("res/", b""), ("res/a.txt", b"alpha"), ("res/empty.txt", b""),
                                                 ("b/c/d.bin", bytes(range(256)) * 4)]))
    seed("zip_download", "stored.zip", zip_bytes([("a.txt", b"stored"), ("empty", b"")], zipfile.ZIP_STORED))
    seed("zip_download", "at-limit.zip", zip_bytes([("full.bin", bytes(LIMIT))]))
    seed("zip_download", "past-limit.zip", zip_bytes([("first.txt", b"first"), ("bomb.bin", bytes(LIMIT + 1))]))
    seed("zip_download", "declares-4gib.zip", declare_size(zip_bytes([("big.bin", b"small")]), 0xFFFFFFFF))
    seed("zip_download", "declares-less.zip", declare_size(zip_bytes([("short.bin", bytes(4096))]), 16))
    seed("zip_download", "climbs.zip", zip_bytes([("ok.txt", b"ok"), ("../escape.txt", b"out")]))
    seed("zip_download", "link.zip", symlink_zip("link", "/etc"))
    seed("zip_download", "empty.zip", zip_bytes([]))


def legacy_settings():
    seed("legacy_settings", "every-kind.xml",
         '<?xml version="1.0" encoding="UTF-8"?>\n<userDefaultRoot>'
         "<flag>false</flag><count>42</count><ratio>0.75</ratio><exact>3.141592653589793</exact>"
         "<name>player one</name><blob>AAECAwQ=</blob><gone>x</gone><level>9</level></userDefaultRoot>\n")
    seed("legacy_settings", "edges.xml",
         "<userDefaultRoot><count>99999999999999999999</count><ratio>nan</ratio><exact>1e999</exact>"
         "<flag>yes</flag><blob>not base64 !!</blob><name></name><level/><name>second</name>"
         "<count><inner>1</inner></count></userDefaultRoot>")
    seed("legacy_settings", "empty-root.xml", "<userDefaultRoot/>")
    seed("legacy_settings", "no-root.xml", "<?xml version=\"1.0\"?>")
    seed("legacy_settings", "deep.xml", "<userDefaultRoot>" + "<name>" * 400 + "x" + "</name>" * 400 +
         "</userDefaultRoot>")


def version_file():
    seed("version_file", "version.json", '{"appVersion":"1.0.0"}')
    seed("version_file", "other-kinds.json", '{"appVersion":7,"more":[1,2,{"a":null}]}')
    seed("version_file", "not-an-object.json", '["appVersion","1.0"]')
    seed("version_file", "broken.json", '{"appVersion":"1.0"')
    seed("version_file", "nested.json", "[" * 600 + "]" * 600)
    seed("version_file", "zero-in-version.json", '{"appVersion":"1.0\\u0000x"}')


for target in TARGETS:
    shutil.rmtree(os.path.join(ROOT, target), ignore_errors=True)
for make in [ttf_label, mtl_file, zip_download, legacy_settings, version_file]:
    make()
