#!/usr/bin/python3
"""Local HTTP(S) server for the HTTP client's tests.

Prints the port it listens on (127.0.0.1, chosen by the system) as its first line, then
serves until its standard input closes. With --cert and --key it speaks TLS.

Paths:
  /text?body=B&delay=MS   200, body B (default "hello") after MS milliseconds, header X-Test
  /status/N               status N with the body "status N"
  /redirect?to=P          302 to P
  /stall                  headers and a few body bytes, then silence
  /echo                   200, JSON of the method, the Cookie header, the X- headers and the body
  /setcookie?name=N&value=V  sets N=V for this host, and a cookie for another domain
  /file/NAME?size=N&etag=E&ranges=1&lastmod=1&nolength=1&cut=K&chunk=C&delay=MS
                          N bytes made from NAME and E (see file_bytes), with the ETag E,
                          "Accept-Ranges: bytes" and a Last-Modified date when asked;
                          takes "Range: bytes=O-" (and If-Range) when ranges=1; sends C-byte
                          chunks MS milliseconds apart, and drops the connection after K
                          body bytes when cut is given
  /log                    one line per earlier /file request: "METHOD PATH RANGE IF-RANGE"
"""
import argparse
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit


LOG = []
LOG_LOCK = threading.Lock()


def file_bytes(name, etag, size):
    """The content of /file/NAME with tag E: a pattern that differs per name and tag."""
    seed = sum((name + etag).encode()) % 251
    return bytes((i * 7 + seed) % 251 for i in range(size))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def reply(self, code, body, headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def serve_file(self, url, query):
        name = url.path[len("/file/"):]
        etag = query.get("etag", "")
        data = file_bytes(name, etag, int(query.get("size", "1000")))
        ranges = query.get("ranges") == "1"
        wanted = self.headers.get("Range", "")
        if_range = self.headers.get("If-Range", "")
        with LOG_LOCK:
            LOG.append("%s %s %s %s" % (self.command, url.path, wanted or "-", if_range or "-"))
        offset = 0
        if ranges and wanted.startswith("bytes=") and wanted.endswith("-"):
            if not if_range or if_range == '"%s"' % etag:
                offset = int(wanted[len("bytes="):-1])
        if offset > len(data):
            self.send_response(416)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(206 if offset else 200)
        if etag:
            self.send_header("ETag", '"%s"' % etag)
        if query.get("lastmod") == "1":
            self.send_header("Last-Modified", "Mon, 07 Dec 2026 10:00:00 GMT")
        if ranges:
            self.send_header("Accept-Ranges", "bytes")
        if offset:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (offset, len(data) - 1, len(data)))
        body = data[offset:]
        if query.get("nolength") == "1":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command == "HEAD":
            return
        cut = int(query.get("cut", "-1"))
        if cut >= 0:
            body = body[:cut]
        chunk = int(query.get("chunk", "65536"))
        delay = int(query.get("delay", "0")) / 1000.0
        try:
            for at in range(0, len(body), chunk):
                self.wfile.write(body[at:at + chunk])
                self.wfile.flush()
                if delay:
                    time.sleep(delay)
        except (BrokenPipeError, ConnectionResetError):
            # The client went away (a cancelled or destroyed download).
            self.close_connection = True
        if cut >= 0:
            self.close_connection = True

    def handle_any(self):
        url = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        if url.path.startswith("/file/"):
            return self.serve_file(url, query)
        if url.path == "/log":
            with LOG_LOCK:
                return self.reply(200, "".join(line + "\n" for line in LOG))
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path == "/text":
            time.sleep(int(query.get("delay", "0")) / 1000.0)
            self.reply(200, query.get("body", "hello"), [("X-Test", "one"), ("Content-Type", "text/plain")])
        elif url.path.startswith("/status/"):
            code = int(url.path[len("/status/"):])
            self.reply(code, "status %d" % code)
        elif url.path == "/redirect":
            self.reply(302, "", [("Location", query.get("to", "/text"))])
        elif url.path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            time.sleep(60)
        elif url.path == "/echo":
            extra = {k: v for k, v in self.headers.items() if k.lower().startswith("x-")}
            self.reply(200, json.dumps({
                "method": self.command,
                "cookie": self.headers.get("Cookie", ""),
                "headers": extra,
                "body": body.decode("latin-1"),
            }), [("Content-Type", "application/json")])
        elif url.path == "/setcookie":
            self.reply(200, "set", [
                ("Set-Cookie", "%s=%s; Path=/" % (query.get("name", "a"), query.get("value", "1"))),
                ("Set-Cookie", "foreign=1; Domain=example.com; Path=/"),
            ])
        else:
            self.reply(404, "no such path")

    do_GET = do_HEAD = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    # The test holds our standard input; when it goes, so do we.
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
