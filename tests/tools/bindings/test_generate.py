#!/usr/bin/python3
"""The bindings generator over a small fixture module (fixture/mail.list, fixture/Mailer.h):
which operations it binds, with which argument counts, and which it lists as unexpressed.

Usage: test_generate.py (run with Debian's /usr/bin/python3, which has python3-clang)
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "..", "..", "tools", "bindings", "generate.py")
FIXTURE = os.path.join(HERE, "fixture")


class GenerateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as out:
            listing = os.path.join(out, "mail.unexpressed")
            subprocess.run([sys.executable, GENERATOR, "--list", os.path.join(FIXTURE, "mail.list"),
                            "--engine", FIXTURE, "--out", out, "--unexpressed", listing,
                            "-I", os.path.join(HERE, "..", "..", "..", "engine")],
                           check=True, stdout=subprocess.DEVNULL)
            with open(listing, encoding="utf-8") as f:
                cls.unexpressed = f.read().splitlines()
            with open(os.path.join(out, "MailMailerBindings.cpp"), encoding="utf-8") as f:
                cls.source = f.read()

    def accepted_counts(self, operation):
        """The script argument counts the operation's descriptor accepts, or None when unbound."""
        match = re.search(r'gx::LuaFunction\("%s", \w+\)[^\n]*\.counts\(0x([0-9a-f]+)u' % operation, self.source)
        if match is None:
            return None
        mask = int(match.group(1), 16)
        return [n for n in range(32) if mask >> n & 1]

    def test_operations_and_their_counts(self):
        cases = [
            # operation, counts a script may pass (None: not bound), why
            ("send", [1], "the defaulted untyped pointer is left at its default"),
            ("queue", [1, 2], "bound up to the first argument without a conversion"),
            ("close", [0, 1], "every argument has a conversion"),
            ("post", None, "the untyped pointer comes first, without a default"),
            ("attach", None, "the untyped pointer has no default"),
            ("take", None, "the result has no conversion"),
        ]
        for operation, counts, why in cases:
            with self.subTest(operation=operation):
                self.assertEqual(self.accepted_counts(operation), counts, why)
                listed = [line for line in self.unexpressed if line.startswith("mail.Mailer:%s " % operation)]
                self.assertEqual(len(listed), 0 if counts else 1, why)

    def test_an_object_marked_not_null_refuses_nil_before_the_call(self):
        deliver = self.source[self.source.index("int lua_mail_Mailer_deliver("):]
        deliver = deliver[:deliver.index("\n}\n")]
        refusal = ('return gx::bindingNullArgument(L, "mail.Mailer:deliver", 2, "letter", "mail.Letter");')
        self.assertIn("if (arg1 == nullptr)\n                " + refusal, deliver)
        self.assertLess(deliver.index(refusal), deliver.index("cobj->deliver("))
        forward = self.source[self.source.index("int lua_mail_Mailer_forward("):]
        forward = forward[:forward.index("\n}\n")]
        self.assertIn("cobj->forward(arg0);", forward)
        self.assertNotIn("bindingNullArgument", forward)

    def test_calls_leave_the_unexpressed_arguments_to_their_defaults(self):
        self.assertIn("cobj->send(arg0);", self.source)
        self.assertIn("cobj->queue(static_cast<int>(arg0), arg1);", self.source)
        self.assertNotIn("arg2", self.source)

    def test_listing_names_the_argument_that_keeps_an_operation_out(self):
        self.assertEqual(self.unexpressed, [
            "mail.Mailer:post (void *, int): argument 'data': pointer 'void *'",
            "mail.Mailer:attach (const std::string &, void *): argument 'data': pointer 'void *'",
            "mail.Mailer:take (int): result: pointer 'void *'",
        ])


if __name__ == "__main__":
    unittest.main()
