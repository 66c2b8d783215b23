#!/usr/bin/env python3
"""Scripts use TamHttpClient against a loopback HTTP server the test starts: plain, zlib and
gzip bodies, replies partly saved to files, 404, 206 and 416, posts, and downloads of
archives (valid, with an escaping entry, not an archive) with progress."""
import gzip
import http.server
import io
import os
import plistlib
import shutil
import subprocess
import tempfile
import threading
import time
import unittest
import zipfile
import zlib

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))

FILE_PART = bytes(range(256)) * 12  # zero bytes included, over two write chunks


def archive(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in entries:
            z.writestr(name, data)
    return out.getvalue()


BODIES = {
    "/slow": (200, b""),
    "/zlib": (200, zlib.compress(b"zlib body")),
    "/gzip": (200, gzip.compress(b"gzip body")),
    "/plain": (200, b"plain body"),
    "/two": (200, b"ab"),
    "/missing": (404, b"not here"),
    "/partial": (206, b"partial"),
    "/range": (416, b"range"),
    "/split": (200, b"abc|{&&}|" + FILE_PART),
    "/zip": (200, archive([("pack/", b""), ("pack/a.txt", b"A"), ("b.txt", b"B")])),
    "/evilzip": (200, archive([("ok.txt", b"ok"), ("../escaped.txt", b"bad")])),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, code, body):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_HEAD(self):
        # The downloader asks for the size first.
        code, body = BODIES.get(self.path, (404, b""))
        self.send_response(code)
        self.send_header("Content-Length", str(4 * 65536 if self.path == "/slow" else len(body)))
        self.end_headers()

    def do_GET(self):
        if self.path == "/slow":
            # Slow enough that the downloader reports progress on the way.
            chunk = b"s" * 65536
            self.send_response(200)
            self.send_header("Content-Length", str(len(chunk) * 4))
            self.end_headers()
            for _ in range(4):
                self.wfile.write(chunk)
                self.wfile.flush()
                time.sleep(0.3)
            return
        code, body = BODIES.get(self.path, (404, b""))
        self.reply(code, body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.reply(200, self.rfile.read(length))


class HttpScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-http-")
        self.bundle = os.path.join(self.tmp, "bundle")
        self.data = os.path.join(self.tmp, "data")
        os.makedirs(self.bundle)
        os.makedirs(self.data)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_package(self, main):
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources, exist_ok=True)
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, VOSTEL_DATA_ROOT=self.data, VOSTEL_BUNDLE_DIR=self.bundle,
                   VOSTEL_TEST_HTTP="http://127.0.0.1:%d" % self.server.server_address[1])
        result = subprocess.run([BIN, "--headless", "--seconds", "60"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout, [line[len("[lua-log] "):] for line in result.stdout.splitlines()
                               if line.startswith("[lua-log] ")]

    def read(self, *parts):
        with open(os.path.join(self.data, "Documents", *parts), "rb") as f:
            return f.read()

    def test_scripts_make_requests_and_downloads(self):
        with open(os.path.join(HERE, "http_scripts", "Main.lua")) as f:
            output, logs = self.run_package(f.read())
        self.assertEqual(logs, [
            "get zlib 200 0 %d [] 0 zlib body" % len(BODIES["/zlib"][1]),
            "get gzip immediate 200 0 %d [] 0 gzip body" % len(BODIES["/gzip"][1]),
            # A body that does not inflate.
            "get plain inflated 200 5 10 [] 0 -1",
            "get plain 200 0 10 [] 0 plain body",
            # Two bytes are returned as they are.
            "get two bytes 200 0 2 [] 0 ab",
            "get 404 404 1 8 [] 0 nil",
            "get 206 206 0 7 [] 0 partial",
            "get 416 416 0 5 [] 0 range",
            "post 200 0 11 [] 0 posted body",
            "post immediate 200 0 3 [] 0 now",
            # The text part is the data; dltotal is the saved file's size.
            "to update folder 200 0 %d [] 0 abc" % len(FILE_PART),
            "to folder 200 0 %d [] 0 abc" % len(FILE_PART),
            "no separator 200 0 10 [] 0 plain body",
            "refused nil nil nil nil",
            "post file 200 0 9 [] 0 file body",
            "zip 200 0 0 [0] 0 nil",
            "evil zip 200 5 0 [1] 0 nil",
            "not a zip 200 5 0 [2] 0 nil",
            "slow 200 0 [3] true",
            "download 404 true true 0",
            "done",
        ], output)
        self.assertEqual(self.read("update", "saved.bin"), FILE_PART)
        self.assertEqual(self.read("sub", "spx", "hero.spx"), FILE_PART)
        # Without the separator nothing is saved.
        self.assertFalse(os.path.exists(os.path.join(self.data, "Documents", "update", "plain.bin")))
        self.assertEqual(self.read("unz", "pack", "a.txt"), b"A")
        self.assertEqual(self.read("unz", "b.txt"), b"B")
        self.assertEqual(len(self.read("slow.bin")), 4 * 65536)
        # The escaping archive wrote nothing, inside or outside.
        self.assertFalse(os.path.exists(os.path.join(self.data, "Documents", "evil", "ok.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.data, "Documents", "escaped.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.data, "escaped.txt")))
        self.assertFalse(os.path.exists(os.path.join(self.data, "x")))
        self.assertFalse(os.path.exists(os.path.join(self.data, "Documents", "gone.bin")))


if __name__ == "__main__":
    unittest.main()
