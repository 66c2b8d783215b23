#!/usr/bin/python3
"""A debug-console client that checks one scenario against a console on 127.0.0.1.

Usage: console_client.py SCENARIO PORT
Exits 0 when every reply matched byte for byte; otherwise prints what differed and
exits 1. The test that starts it keeps the engine's main thread running meanwhile and
checks the engine side afterwards (touches seen, Director paused, files written).
"""

import base64
import socket
import sys
import time

PROMPT = b"> "
UNKNOWN = b"Unknown command. Type 'help' for options\n\x00"

# The built-in commands with their help texts, plus the test's own "say".
COMMANDS = {
    "allocator": "Display allocator diagnostics for all allocators",
    "config": "Print the Configuration object",
    "debugmsg": "Whether or not to forward the debug messages on the console. Args: [on | off]",
    "director": "director commands, type -h or [director help] to list supported directives",
    "exit": "Close connection to the console",
    "fileutils": "Flush or print the FileUtils info. Args: [flush | ] ",
    "fps": "Turn on / off the FPS. Args: [on | off] ",
    "help": "Print this message",
    "projection": "Change or print the current projection. Args: [2d | 3d]",
    "resolution": "Change or print the window resolution. Args: [width height resolution_policy | ]",
    "say": "Log one line",
    "scenegraph": "Print the scene graph",
    "texture": "Flush or print the TextureCache info. Args: [flush | ] ",
    "touch": "simulate touch event via console, type -h or [touch help] to list supported directives",
    "upload": "upload file. Args: [filename base64_encoded_data]",
    "version": "print version string ",
}


class Failure(Exception):
    pass


class Console:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)

    def read(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                break
            data += chunk
        return data

    def expect(self, expected, what):
        got = self.read(len(expected))
        if got != expected:
            raise Failure("%s: expected %r, got %r" % (what, expected, got))

    def read_until(self, needle, what):
        data = b""
        while needle not in data:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise Failure("%s: connection closed after %r" % (what, data))
            data += chunk
        return data

    def silent(self, seconds, what):
        self.sock.settimeout(seconds)
        try:
            extra = self.sock.recv(4096)
        except socket.timeout:
            extra = None
        finally:
            self.sock.settimeout(10)
        if extra is not None:
            raise Failure("%s: unexpected bytes %r" % (what, extra))

    def command(self, line, reply, what=None):
        self.sock.sendall(line)
        self.expect(reply + PROMPT, what or repr(line))


def help_text():
    text = b"\nAvailable commands:\n\x00"
    for name in sorted(COMMANDS, key=lambda n: n.encode()):
        text += b"\t" + name.encode() + b"\t" * max(0, 3 - len(name) // 8) + COMMANDS[name].encode() + b"\n"
    return text


def prompt(console):
    console.expect(PROMPT, "prompt on connecting")
    console.silent(0.2, "after the prompt")


def help_layout(console):
    console.expect(PROMPT, "prompt")
    console.command(b"help\r\n", help_text(), "help")
    text = help_text()
    if b"\tallocator\t\tDisplay" not in text or b"\tfps\t\t\tTurn" not in text:
        raise Failure("help layout table is wrong")


def unknown(console):
    console.expect(PROMPT, "prompt")
    console.command(b"nosuchcommand\n", UNKNOWN)
    console.command(b"\n", UNKNOWN, "empty line")
    console.command(b"HELP\n", UNKNOWN, "names are case-sensitive")


def debugmsg(console):
    console.expect(PROMPT, "prompt")
    console.command(b"debugmsg\n", b"Debug message is: off\n")
    console.command(b"debugmsg on\n", b"")
    console.command(b"debugmsg\n", b"Debug message is: on\n")
    console.sock.sendall(b"say\n")
    # The prompt comes back at once; the relayed line follows at the end of the pass.
    data = console.read_until(b"relayed by the console\n", "relay")
    if not data.startswith(PROMPT):
        raise Failure("relay: expected the prompt first, got %r" % data)
    console.command(b"debugmsg off\n", b"")


def upload(console):
    console.expect(PROMPT, "prompt")
    console.command(b"upload hello.bin " + base64.b64encode(b"hello console") + b"\n", b"", "upload")
    console.command(b"upload a/b QUJD\n", b"upload: invalid file name!\n\x00", "name with a slash")
    # The test sets a cap of 16 bytes.
    console.command(b"upload big.bin " + base64.b64encode(b"x" * 24) + b"\n",
                    b"upload: file too big!\n\x00", "above the cap")
    console.command(b"upload updateInfo.db " + base64.b64encode(b"uploaded") + b"\n", b"",
                    "an engine file's name")
    console.command(b"upload linked.db " + base64.b64encode(b"uploaded") + b"\n",
                    b"can't create file!\n\x00", "a link onto an engine file")
    console.command(b"version\n", b"gx-2.0\n", "the line after a refusal")


def touch(console):
    console.expect(PROMPT, "prompt")
    console.command(b"touch tap 1e2 x\n", b"touch: invalid arguments.\n")
    console.command(b"touch tap 100 200\n", b"")


def director(console):
    console.expect(PROMPT, "prompt")
    console.command(b"director pause\n", b"")


def hold(console):
    console.expect(PROMPT, "prompt")
    print("ready", flush=True)
    time.sleep(120)


SCENARIOS = {
    "prompt": prompt,
    "help": help_layout,
    "unknown": unknown,
    "debugmsg": debugmsg,
    "upload": upload,
    "touch": touch,
    "director": director,
    "hold": hold,
}


def main():
    scenario, port = sys.argv[1], int(sys.argv[2])
    console = Console(port)
    try:
        SCENARIOS[scenario](console)
    except (Failure, OSError) as error:
        print("%s: %s" % (scenario, error))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
