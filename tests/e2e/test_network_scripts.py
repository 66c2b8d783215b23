#!/usr/bin/env python3
"""Scripts use gx.XMLHttpRequest and gx.WebSocket against local servers (HTTP, ws and wss
with a CA the test makes), run by vostel --headless from a script package."""
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))
SERVERS = os.path.join(SOURCE_DIR, "tests", "engine", "network")


class Server:
    """A test server script as a child on 127.0.0.1; it ends when its standard input closes."""

    def __init__(self, script, *args):
        # Debian's interpreter: the WebSocket server needs its python3-websockets.
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(SERVERS, script)] + list(args),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)
        self.process.stdout.close()


def make_certificates(folder):
    """A CA and a certificate for 127.0.0.1 signed by it."""
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *command: subprocess.run(command, check=True, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
    path = lambda name: os.path.join(folder, name)
    run("openssl", "req", "-x509", "-days", "2", *key, "-subj", "/CN=VostelTestCA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
        "-keyout", path("ca.key"), "-out", path("ca.pem"))
    run("openssl", "req", *key, "-subj", "/CN=127.0.0.1", "-keyout", path("server.key"), "-out", path("server.csr"))
    with open(path("server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    run("openssl", "x509", "-req", "-days", "2", "-in", path("server.csr"), "-CA", path("ca.pem"),
        "-CAkey", path("ca.key"), "-CAcreateserial", "-extfile", path("server.ext"), "-out", path("server.pem"))
    return path("ca.pem"), path("server.pem"), path("server.key")


class NetworkScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-net-")
        self.bundle = os.path.join(self.tmp, "bundle")
        self.data = os.path.join(self.tmp, "data")
        os.makedirs(self.bundle)
        os.makedirs(self.data)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        self.ca, cert, key = make_certificates(self.tmp)
        self.servers = [Server("http_test_server.py"), Server("websocket_test_server.py"),
                        Server("websocket_test_server.py", "--cert", cert, "--key", key)]

    def tearDown(self):
        for server in self.servers:
            server.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_package(self, main):
        sources = os.path.join(self.tmp, "src")
        os.makedirs(sources, exist_ok=True)
        for name, text in (("Agent.lua", ""), ("CodeRename.lua", ""), ("Main.lua", main)):
            with open(os.path.join(sources, name), "w") as f:
                f.write(text)
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        http, plain, secure = (server.port for server in self.servers)
        env = dict(os.environ, VOSTEL_DATA_ROOT=self.data, VOSTEL_BUNDLE_DIR=self.bundle,
                   VOSTEL_TEST_HTTP="http://127.0.0.1:%d" % http, VOSTEL_TEST_WS="ws://127.0.0.1:%d" % plain,
                   VOSTEL_TEST_WSS="wss://127.0.0.1:%d" % secure, VOSTEL_TEST_CA=self.ca)
        result = subprocess.run([BIN, "--headless", "--seconds", "60"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout, [line[len("[lua-log] "):] for line in result.stdout.splitlines()
                               if line.startswith("[lua-log] ")]

    def test_scripts_make_requests_and_use_sockets(self):
        with open(os.path.join(HERE, "network_scripts", "Main.lua")) as f:
            output, logs = self.run_package(f.read())
        ws = "ws://127.0.0.1:%d" % self.servers[1].port
        self.assertEqual(logs, [
            "xhr new 0 0 0",
            "xhr opened 1",
            # A header set twice goes once, its values joined by a comma.
            'xhr echo true 4 200 200 OK {"method": "GET", "cookie": "", "headers": {"X-A": "one,two"}, '
            '"body": ""}',
            # Values keep the space after the colon; names are matched exactly.
            "xhr headers [ one] nil true",
            "xhr bytes before nil",
            "xhr bytes {65,0,122} 3",
            "xhr json type 4 nil",
            'xhr json {"a":1}',
            # Every HTTP answer is done, whatever its status.
            "xhr 404 4 404 404 Not Found status 404",
            # A transfer failure leaves the request opened, with status 0.
            "xhr unreachable 1 0 ",
            "xhr aborted 0",
            "xhr after abort after",
            "xhr post payload",
            "xhr get body []",
            "xhr open error 'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2",
            "ws created 0 %s/e2e?x=1 []" % ws,
            "ws open 1 chat",
            "ws text hello",
            "ws binary {97,0,98}",
            "ws long 65537 true",
            "ws binary {0,1,2}",
            "ws closing true",
            "ws closed 3",
            "ws refused error",
            "ws refused close",
            "ws empty error",
            "ws empty close",
            "wss open",
            "wss closed",
            "wss unknown ca error",
            "wss unknown ca close",
            "ws create error The second parameter should be a table contains protocols of string type or a "
            "string indicates ca certificate path!",
            "done",
        ], output)

    def test_soft_restart_closes_sockets_before_the_game_starts_again(self):
        marker = os.path.join(self.tmp, "restarted")
        main = ("local marker = %r\n"
                "local seen = io.open(marker, 'r')\n"
                "if seen then seen:close(); LuaLog('second run'); local d = gx.Director:getInstance(); "
                "d['end'](d) return end\n"
                "local sock = gx.WebSocket:create(os.getenv('VOSTEL_TEST_WS') .. '/')\n"
                "sock:registerScriptHandler(function()\n"
                "  LuaLog('open')\n"
                "  io.open(marker, 'w'):close()\n"
                "  kel.Vostel:getInstance():purgeGame()\n"
                "end, 0)\n"
                "sock:registerScriptHandler(function() LuaLog('closed', sock:getReadyState()) end, 2)\n" % marker)
        output, logs = self.run_package(main)
        self.assertEqual(logs, ["open", "closed 3", "second run"], output)


if __name__ == "__main__":
    unittest.main()
