#!/usr/bin/python3
"""The bindings generator over a small fixture module (fixture/mail.list, fixture/Mailer.h):
which operations it binds, with which argument counts, which it lists as unexpressed, and
the table of argument kinds it writes for the bound calls fuzz target.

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
            kinds = os.path.join(out, "mail.kinds.lua")
            subprocess.run([sys.executable, GENERATOR, "--list", os.path.join(FIXTURE, "mail.list"),
                            "--engine", FIXTURE, "--out", out, "--unexpressed", listing, "--kinds", kinds,
                            "-I", os.path.join(HERE, "..", "..", "..", "engine")],
                           check=True, stdout=subprocess.DEVNULL)
            with open(listing, encoding="utf-8") as f:
                cls.unexpressed = f.read().splitlines()
            with open(os.path.join(out, "MailMailerBindings.cpp"), encoding="utf-8") as f:
                cls.source = f.read()
            with open(os.path.join(out, "MailStampBindings.cpp"), encoding="utf-8") as f:
                cls.stamp = f.read()
            with open(kinds, encoding="utf-8") as f:
                cls.kinds = f.read()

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

    def test_the_call_holds_its_receiver_and_object_arguments_only(self):
        cases = [
            # operation, stack positions held (1 is the receiver), why
            ("deliver", [1, 3], "the receiver and the letter after the number"),
            ("forward", [1, 2], "the receiver and the letter"),
            ("send", [1], "a string argument holds nothing"),
            ("open", [], "a class-wide function of a string holds nothing"),
        ]
        for operation, positions, why in cases:
            with self.subTest(operation=operation):
                match = re.search(r'gx::LuaFunction\("%s", \w+\)[^\n]*\.holding\(0x([0-9a-f]+)u\)' % operation,
                                  self.source)
                mask = int(match.group(1), 16)
                self.assertEqual([n for n in range(32) if mask >> n & 1], positions, why)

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

    def body(self, source, binding):
        text = source[source.index("int %s(" % binding):]
        return text[:text.index("\n}\n")]

    def test_a_refused_function_raises_its_text_and_makes_no_call(self):
        route = self.body(self.source, "lua_mail_Mailer_route")
        self.assertIn('return luaL_error(L, "%s is %s", "mail.Mailer:route", '
                      '"the office\'s own wiring; use send(name)");', route)
        self.assertNotIn("cobj->route(", self.source)

    def test_a_frame_step_is_refused_inside_its_own_pass_before_any_argument_is_read(self):
        sort = self.body(self.source, "lua_mail_Mailer_sortAll")
        lines = [line.strip() for line in sort.split("\n")]
        self.assertTrue(lines[1].startswith("auto* cobj = "), sort)
        self.assertEqual(lines[2], "if (gx::FramePass::wouldReenter(gx::FramePass::Schedule, cobj))", sort)
        self.assertEqual(lines[3], 'return gx::bindingReentry(L, "mail.Mailer:sortAll", gx::FramePass::Schedule);',
                         sort)
        self.assertIn("cobj->sortAll();", sort)
        self.assertIn('#include "base/FramePass.h"', self.source)

    def test_new_without_arguments_calls_the_class_own_create(self):
        new = self.body(self.stamp, "lua_mail_Stamp_new")
        self.assertIn('gx::object_to_luaval(L, "mail.Stamp", mail::Stamp::create());', new)
        # With an argument only the constructor can take it.
        self.assertIn("new mail::Stamp(static_cast<int>(arg0));", new)

    def forms(self, function):
        """The forms the kinds table gives a function, each a list of kinds, receiver first."""
        match = re.search(r'^  \["%s"\] = \{(.*)\},$' % re.escape(function), self.kinds, re.M)
        if match is None:
            return None
        return [re.findall(r'"([^"]*)"', form) for form in re.findall(r"\{([^{}]*)\}", match.group(1))]

    def test_kinds_table_lists_each_accepted_form(self):
        self.assertTrue(self.kinds.startswith("-- Generated by tools/bindings/generate.py"))
        self.assertIn("\nreturn {\n", self.kinds)
        cases = [
            ("mail.Mailer:send", [["object", "string"]], "the defaulted untyped pointer is left out"),
            ("mail.Mailer:queue", [["object", "number"], ["object", "number", "boolean"]], "one form per count"),
            ("mail.Mailer:close", [["object"], ["object", "number"]], "the argument may be left out"),
            ("mail.Mailer:deliver", [["object", "number", "object mail.Letter"]], "an object with its script type"),
            ("mail.Mailer:open", [["class", "string"]], "a class-wide function is called on the class table"),
            ("mail.Mailer:post", None, "not bound, so not in the table"),
            ("mail.Mailer:take", None, "not bound, so not in the table"),
        ]
        for function, forms, why in cases:
            with self.subTest(function=function):
                self.assertEqual(self.forms(function), forms, why)

    def test_kinds_table_gives_each_marked_function_its_decision(self):
        cases = [
            ("mail.Mailer:route", 'decision = "refused", reason = "the office\'s own wiring; use send(name)"'),
            ("mail.Mailer:updateRoutes", 'decision = "safe", reason = "reads the office\'s own state again"'),
            ("mail.Mailer:sortAll", 'decision = "frame step", reason = "Schedule"'),
        ]
        for function, decision in cases:
            with self.subTest(function=function):
                self.assertRegex(self.kinds, r'\["%s"\] = \{.*, %s\},\n' % (re.escape(function), re.escape(decision)))
        self.assertNotIn("decision", re.search(r'\["mail.Mailer:send"\].*', self.kinds).group(0))


if __name__ == "__main__":
    unittest.main()
