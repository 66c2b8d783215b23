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
        self.wfile.write(data)

    def handle_any(self):
        url = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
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

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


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
