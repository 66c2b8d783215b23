#!/usr/bin/env python3
"""The game starts from script packages built by gxpack: entry modules, module-by-module
updates, signed downloads, the soft restart; and the packages read back in Python."""
import base64
import json
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gxpack_reader  # noqa: E402

BIN = os.environ.get("VOSTEL_BIN", "vostel")
BINARY_DIR = os.environ.get("VOSTEL_BINARY_DIR", ".")
SOURCE_DIR = os.environ.get("VOSTEL_SOURCE_DIR", ".")
GXPACK = os.path.join(BINARY_DIR, "tools", "gxpack")
VERSION = "3.1"


class ScriptPackages(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vostel-e2e-")
        self.bundle = os.path.join(self.tmp, "bundle")
        self.data = os.path.join(self.tmp, "data")
        self.update = os.path.join(self.data, "Documents", "update")
        os.makedirs(self.bundle)
        os.makedirs(self.update)
        with open(os.path.join(self.bundle, "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleShortVersionString": VERSION}, f)
        # The version file matches the bundle, so downloaded packages stay.
        with open(os.path.join(self.data, "Documents", "updateInfo.db"), "w") as f:
            json.dump({"appVersion": VERSION}, f)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def sources(self, name, files):
        folder = os.path.join(self.tmp, "src", name)
        for path, text in files.items():
            full = os.path.join(folder, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return folder

    def pack(self, name, files, output, key=None):
        command = [GXPACK] + (["--sign", key] if key else []) + [self.sources(name, files), output]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        return output

    def make_key(self):
        """A fresh Ed25519 pair: the private key file and the public key trusted in the settings."""
        private = os.path.join(self.tmp, "signing.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", private], check=True)
        der = subprocess.run(["openssl", "pkey", "-in", private, "-pubout", "-outform", "DER"],
                             check=True, stdout=subprocess.PIPE).stdout
        with open(os.path.join(self.data, "Preferences.plist"), "wb") as f:
            plistlib.dump({"ScriptPackagePublicKey": base64.b64encode(der[-32:]).decode()}, f)
        return private

    def run_vostel(self, frames=4):
        env = dict(os.environ, VOSTEL_DATA_ROOT=self.data, VOSTEL_BUNDLE_DIR=self.bundle)
        result = subprocess.run([BIN, "--headless", "--frames", str(frames)], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=240, env=env)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def logs(self, output):
        return [line[len("[lua-log] "):] for line in output.splitlines() if line.startswith("[lua-log] ")]

    def base_package(self):
        self.pack("S", {"Agent.lua": "LuaLog('Agent from S')",
                        "CodeRename.lua": "LuaLog('CodeRename from S')",
                        "Main.lua": "LuaLog('Main from S')"},
                  os.path.join(self.bundle, "PelvarnS_arm64"))

    def test_entry_modules_run_in_order_with_updates_module_by_module(self):
        self.base_package()
        self.pack("U1", {"CodeRename.lua": "LuaLog('CodeRename from U1')"},
                  os.path.join(self.bundle, "PelvarnU1_arm64"))
        self.pack("U4", {"Main.lua": "LuaLog('Main from U4')"}, os.path.join(self.bundle, "PelvarnU4_arm64"))
        self.pack("0", {"Main.lua": "LuaLog('Main from 0')"}, os.path.join(self.bundle, "Pelvarn0_arm64"))
        output = self.run_vostel()
        self.assertIn("******** VosTel run **********", output)
        self.assertEqual(self.logs(output), ["Agent from S", "CodeRename from U1", "Main from 0"])

        # Without the closing package the updates do not count.
        os.remove(os.path.join(self.bundle, "Pelvarn0_arm64"))
        self.assertEqual(self.logs(self.run_vostel()), ["Agent from S", "CodeRename from S", "Main from S"])

    def test_downloaded_update_needs_a_valid_signature(self):
        self.base_package()
        key = self.make_key()
        update = self.pack("U2", {"Main.lua": "LuaLog('Main downloaded')"},
                           os.path.join(self.update, "PelvarnU2_arm64"), key)
        self.pack("0", {"Agent.lua": "LuaLog('Agent closing')"}, os.path.join(self.bundle, "Pelvarn0_arm64"))
        output = self.run_vostel()
        self.assertEqual(self.logs(output), ["Agent closing", "CodeRename from S", "Main downloaded"])
        self.assertNotIn("no valid signature", output)

        with open(update, "r+b") as f:
            f.seek(20)
            byte = f.read(1)
            f.seek(20)
            f.write(bytes([byte[0] ^ 0x55]))
        output = self.run_vostel()
        self.assertIn("skipped %s: no valid signature" % os.path.realpath(update), output.replace(
            self.data, os.path.realpath(self.data)))
        self.assertEqual(self.logs(output), ["Agent closing", "CodeRename from S", "Main from S"])

        # Unsigned: skipped the same way.
        os.remove(update + ".sig")
        self.pack("U2", {"Main.lua": "LuaLog('Main downloaded')"}, update)
        output = self.run_vostel()
        self.assertIn("no valid signature", output)
        self.assertEqual(self.logs(output)[-1], "Main from S")

    def test_script_triggered_soft_restart_runs_the_game_again(self):
        marker = os.path.join(self.tmp, "restarted")
        main = ("local marker = %r\n"
                "local seen = io.open(marker, 'r')\n"
                "LuaLog('Main run', seen and 'second' or 'first')\n"
                "if seen then seen:close() else\n"
                "  io.open(marker, 'w'):close()\n"
                "  kel.Vostel:getInstance():purgeGame()\n"
                "end\n" % marker)
        self.pack("S", {"Agent.lua": "", "CodeRename.lua": "", "Main.lua": main},
                  os.path.join(self.bundle, "PelvarnS_arm64"))
        output = self.run_vostel(frames=6)
        self.assertEqual(output.count("******** VosTel run **********"), 2, output)
        self.assertEqual(output.count("******** purgeGame **********"), 1, output)
        self.assertEqual(self.logs(output), ["Main run first", "Main run second"])

    def test_python_reader_lists_the_modules_gxpack_packed(self):
        files = {"Main.lua": "return 1", "zh/ui/Button.lua": "return 'zh'", "en/ui/Button.lua": "return 'en'",
                 "big/Data.lua": "return '" + "x" * 300 + "'"}
        package = self.pack("R", files, os.path.join(self.tmp, "PelvarnS_arm64"))
        modules = gxpack_reader.read_modules(package, gxpack_reader.package_key(SOURCE_DIR))
        self.assertEqual(sorted(name for name, _ in modules),
                         ["Main", "big.Data", "en.ui.Button", "zh.ui.Button"])
        self.assertEqual(dict(modules)["big.Data"], files["big/Data.lua"].encode())

    def test_a_script_that_does_not_compile_is_refused_with_its_file_and_line(self):
        sources = self.sources("Bad", {"Main.lua": "LuaLog('fine')\n", "ui/Menu.lua": "local a = 1\nlocal b = = 2\n",
                                       "Agent.lua": "return 'fine'\n"})
        output = os.path.join(self.tmp, "PelvarnBad_arm64")
        result = subprocess.run([GXPACK, sources, output], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines(),
                         ["gxpack: %s:2: unexpected symbol near '='" % os.path.join(sources, "ui", "Menu.lua"),
                          "gxpack: no package written: a script does not compile"])
        self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main()
