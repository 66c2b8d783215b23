#!/usr/bin/env python3
"""The debug console of a headless vostel run: enabled by the settings, a command added by
the game's script, built-in commands, and a killed client that must not make it spin."""
import os
import plistlib
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def connect(port, deadline):
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=10)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


def read_until(conn, end):
    data = b""
    while not data.endswith(end):
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def thread_cpu_ticks(pid, name):
    """User and system clock ticks of the process's thread with that name."""
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
            if f.read().strip() != name:
                continue
        with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    raise AssertionError("no thread named " + name)


class DebugConsole(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-console-")
        bundle = os.path.join(self.tmp, "bundle")
        self.data = os.path.join(self.tmp, "data")
        sources = os.path.join(self.tmp, "src")
        for folder in (bundle, self.data, sources):
            os.makedirs(folder)
        with open(os.path.join(bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        self.port = free_port()
        with open(os.path.join(self.data, "Preferences.plist"), "wb") as f:
            plistlib.dump({"DebugConsolePort": self.port}, f)
        shutil.copy(os.path.join(HERE, "debug_console", "Main.lua"), sources)
        for name in ("Agent.lua", "CodeRename.lua"):
            open(os.path.join(sources, name), "w").close()
        subprocess.run([GXPACK, sources, os.path.join(bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)
        # Append mode: the child shares this file's offset, and the test's reads move it;
        # without it the child's next lines would land over earlier ones.
        self.output = open(os.path.join(self.tmp, "output.txt"), "a+")
        # A run the tear-down kills leaves its temporary folder behind: it goes with self.tmp.
        env = dict(os.environ, VOSTEL_DATA_ROOT=self.data, VOSTEL_BUNDLE_DIR=bundle, TMPDIR=self.tmp)
        self.vostel = subprocess.Popen([BIN, "--headless", "--seconds", "120"], stdout=self.output,
                                       stderr=subprocess.STDOUT, env=env)
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()
        if self.vostel.poll() is None:
            self.vostel.kill()
            self.vostel.wait()
        self.output.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def text(self):
        self.output.seek(0)
        return self.output.read()

    def wait_for_script(self, runs=1):
        """The console listens from the start; the script's commands come a little later."""
        deadline = time.monotonic() + 60
        while self.logs(self.text()).count("console ready") < runs:
            self.assertIsNone(self.vostel.poll(), self.text())
            self.assertLess(time.monotonic(), deadline, self.text())
            time.sleep(0.05)

    def client(self):
        conn = connect(self.port, time.monotonic() + 60)
        self.clients.append(conn)
        self.assertEqual(conn.recv(2), b"> ")
        return conn

    def logs(self, output):
        return [line[len("[lua-log] "):] for line in output.splitlines() if line.startswith("[lua-log] ")]

    def ask(self, conn, line):
        """The reply of a command whose output comes from the main thread, without the prompt
        the serving thread sends first (the two may cross)."""
        conn.sendall(line.encode() + b"\n")
        data = b""
        while b"\n" not in data or b"> " not in data:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
        return data.replace(b"> ", b"", 1)

    def test_script_command_builtins_and_a_killed_client(self):
        self.wait_for_script()
        conn = self.client()
        # The script's function runs on the main thread.
        self.assertEqual(self.ask(conn, "state a  b"), b"state [a  b] paused=false run=1\n")
        conn.sendall(b"director pause\n")
        self.assertEqual(conn.recv(2), b"> ")
        self.assertEqual(self.ask(conn, "state"), b"state [] paused=true run=1\n")
        conn.sendall(b"director resume\n")
        self.assertEqual(conn.recv(2), b"> ")
        self.assertEqual(self.ask(conn, "state"), b"state [] paused=false run=1\n")
        conn.sendall(b"nothing\n")
        self.assertEqual(read_until(conn, b"> "), b"Unknown command. Type 'help' for options\n\0> ")

        killed = subprocess.Popen([sys.executable, "-c",
                                   "import socket, sys, time\n"
                                   "c = socket.create_connection(('127.0.0.1', %d))\n"
                                   "c.recv(2); print('in', flush=True); time.sleep(60)" % self.port],
                                  stdout=subprocess.PIPE, text=True)
        self.assertEqual(killed.stdout.readline(), "in\n")
        killed.send_signal(signal.SIGKILL)
        killed.wait()
        killed.stdout.close()
        time.sleep(0.2)
        before = thread_cpu_ticks(self.vostel.pid, "gx-console")
        time.sleep(1.0)
        spent = thread_cpu_ticks(self.vostel.pid, "gx-console") - before
        ticks = os.sysconf("SC_CLK_TCK")
        self.assertLess(spent, ticks // 4, "the console thread spun after a client was killed")

        # Still serving, and "director end" ends the run.
        self.assertEqual(self.ask(self.client(), "state"), b"state [] paused=false run=1\n")
        conn.sendall(b"director end\n")
        self.assertEqual(self.vostel.wait(timeout=60), 0, self.text())
        output = self.text()
        self.assertIn("Console: listening on  127.0.0.1 : %d" % self.port, output)
        self.assertEqual(self.logs(output), [
            "not a table true",
            "send gx.Console:send has wrong number of arguments: 1, was expecting 2",
            "wait gx.Console:wait has wrong number of arguments: 0, was expecting 1",
            "addCommand gx.Console:addCommand has wrong number of arguments: 1, was expecting 2",
            "dead invalid 'cobj' in function 'lua_gx_Console_wait': gx.Console:wait called on table, not a gx.Console (call it with ':') (Main:29)",
            "console ready",
        ], output)

    def test_a_soft_restart_brings_the_console_back_with_the_new_runs_commands(self):
        self.wait_for_script()
        conn = self.client()
        self.assertEqual(self.ask(conn, "state"), b"state [] paused=false run=1\n")
        conn.sendall(b"restart\n")
        # The old Director's console closes its clients; the new one listens on the same port.
        read_until(conn, b"never")
        self.wait_for_script(runs=2)
        conn = self.client()
        self.assertEqual(self.ask(conn, "state"), b"state [] paused=false run=2\n")
        conn.sendall(b"director end\n")
        self.assertEqual(self.vostel.wait(timeout=60), 0, self.text())
        output = self.text()
        self.assertEqual(output.count("******** VosTel run **********"), 2, output)
        self.assertEqual(output.count("Console: listening on  127.0.0.1 : %d" % self.port), 2, output)
        self.assertEqual(self.logs(output).count("console ready"), 2, output)


def other_address():
    """An address of this machine other than loopback, or None."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.255.255.255", 1))
            address = s.getsockname()[0]
            return None if address.startswith("127.") else address
    except OSError:
        return None


class DebugConsoleDoor(unittest.TestCase):
    """Where the console listens: the settings (which scripts can write) keep it on loopback;
    only a start option moves it, and then each client gives the start token first."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-console-door-")
        self.bundle = os.path.join(self.tmp, "bundle")
        sources = os.path.join(self.tmp, "src")
        for folder in (self.bundle, sources):
            os.makedirs(folder)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": "1.0"}, f)
        shutil.copy(os.path.join(HERE, "debug_console", "Main.lua"), sources)
        for name in ("Agent.lua", "CodeRename.lua"):
            open(os.path.join(sources, name), "w").close()
        subprocess.run([GXPACK, sources, os.path.join(self.bundle, "PelvarnS_arm64")], check=True,
                       stdout=subprocess.DEVNULL)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_console(self, settings, env, check):
        """Starts vostel with the settings and environment, waits for the console, runs check
        (port, output so far), then ends the run through the console."""
        data = tempfile.mkdtemp(dir=self.tmp)
        port = free_port()
        with open(os.path.join(data, "Preferences.plist"), "wb") as f:
            plistlib.dump(dict(settings, DebugConsolePort=port), f)
        output_path = os.path.join(data, "output.txt")

        def text():
            with open(output_path) as f:
                return f.read()
        with open(output_path, "a+") as output:
            run_env = dict(os.environ, VOSTEL_DATA_ROOT=data, VOSTEL_BUNDLE_DIR=self.bundle, TMPDIR=data, **env)
            for name in ("VOSTEL_DEBUG_CONSOLE_ADDRESS", "VOSTEL_DEBUG_CONSOLE_TOKEN"):
                if name not in env:
                    run_env.pop(name, None)
            vostel = subprocess.Popen([BIN, "--headless", "--seconds", "120"], stdout=output,
                                      stderr=subprocess.STDOUT, env=run_env)
            try:
                deadline = time.monotonic() + 60
                while "console ready" not in text():
                    self.assertIsNone(vostel.poll(), text())
                    self.assertLess(time.monotonic(), deadline, text())
                    time.sleep(0.05)
                conn = check(port, text())
                conn.sendall(b"director end\n")
                self.assertEqual(vostel.wait(timeout=60), 0, text())
                conn.close()
            finally:
                if vostel.poll() is None:
                    vostel.kill()
                    vostel.wait()

    def test_only_the_start_option_opens_the_console_off_loopback(self):
        elsewhere = other_address()
        token_env = {"VOSTEL_DEBUG_CONSOLE_ADDRESS": "0.0.0.0", "VOSTEL_DEBUG_CONSOLE_TOKEN": "s3cret-start-token"}
        rows = [
            ("settings every interface", {"DebugConsoleBindAddress": ""}, {}, "127.0.0.1"),
            ("settings any address", {"DebugConsoleBindAddress": "0.0.0.0"}, {}, "127.0.0.1"),
            ("start option without a token", {}, {"VOSTEL_DEBUG_CONSOLE_ADDRESS": "0.0.0.0"}, "127.0.0.1"),
            ("start option and token", {"DebugConsoleBindAddress": "127.0.0.3"}, token_env, "0.0.0.0"),
        ]
        for name, settings, env, listens in rows:
            with self.subTest(name):
                def check(port, output):
                    self.assertIn("Console: listening on  %s : %d" % (listens, port), output)
                    conn = connect(port, time.monotonic() + 60)
                    if listens == "127.0.0.1":
                        if elsewhere:
                            with self.assertRaises(OSError):
                                socket.create_connection((elsewhere, port), timeout=2).close()
                        self.assertEqual(conn.recv(2), b"> ")
                        return conn
                    wrong = connect(port, time.monotonic() + 60)
                    self.assertEqual(read_until(wrong, b": "), b"token: ")
                    wrong.sendall(b"state\n")
                    self.assertEqual(read_until(wrong, b"never"), b"Wrong token\n")
                    wrong.close()
                    self.assertEqual(read_until(conn, b": "), b"token: ")
                    conn.sendall(b"s3cret-start-token\n")
                    self.assertEqual(conn.recv(2), b"> ")
                    return conn
                self.run_console(settings, env, check)


if __name__ == "__main__":
    unittest.main()
