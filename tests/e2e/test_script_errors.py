#!/usr/bin/env python3
"""Script errors never vanish: with no "__G__TRACKBACK__" set, an error in the main chunk, a node's
handler, a scheduled function, an action's callback or a required module is written to the log
with its traceback, the run goes on, and its last line counts the errors it saw; a handler that
Main sets covers only what runs after Main."""
import os
import shutil
import unittest

from script_package import ScriptPackage, assert_ran_clean

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "script_error_scripts")


def error_blocks(stdout):
    """Each error the engine wrote: its lines, the message first and the traceback after it."""
    blocks = []
    for line in stdout.splitlines():
        if line.startswith("script error: "):
            blocks.append([line])
        elif blocks and (line == "stack traceback:" or line.startswith("\t")) and len(blocks[-1]) > 0:
            blocks[-1].append(line)
    return blocks


def frames(*lines):
    return ["stack traceback:"] + ["\t" + line for line in lines]


FAIL = ("[C]: in function 'error'", '[string "Main"]:9: in function \'fail\'',
        '[string "Main"]:13: in function \'step\'')

WITHOUT_HANDLER = [
    ['script error: [string "Main"]:9: the main chunk failed'] +
    frames(*FAIL, '[string "Main"]:41: in main chunk', "[C]: in function 'require'",
           "[string \"require 'Main'\"]:1: in main chunk"),
    ['script error: [string "Main"]:9: the enter handler failed'] +
    frames(*FAIL, '[string "Main"]:19: in function <[string "Main"]:17>'),
    ['script error: [string "Main"]:9: the scheduled function failed'] +
    frames(*FAIL, '[string "Main"]:33: in function <[string "Main"]:30>'),
    ["script error: [string \"Broken.lua\"]:3: attempt to index local 'settings' (a nil value)"] +
    frames('[string "Broken.lua"]:3: in main chunk', "[C]: in function 'require'",
           '[string "Main"]:36: in function <[string "Main"]:30>'),
    ["script error: [string \"Main\"]:9: the action's callback failed"] +
    frames(*FAIL, '[string "Main"]:25: in function <[string "Main"]:25>'),
]


class ScriptErrors(unittest.TestCase):
    def run_package(self, main, frames_to_run):
        package = ScriptPackage("vostel-e2e-errors-", os.path.join(SCRIPTS, main))
        self.addCleanup(package.close)
        shutil.copy(os.path.join(SCRIPTS, "Broken.lua"), package.bundle)
        result, _, logs = package.run_frames(frames_to_run)
        assert_ran_clean(self, result)
        return result.stdout, logs

    def test_errors_without_a_handler_are_written_with_their_traceback_and_counted(self):
        stdout, logs = self.run_package("Main.lua", 10)
        self.assertEqual(error_blocks(stdout), WITHOUT_HANDLER, stdout)
        self.assertEqual(logs, ["main chunk ran"])
        self.assertEqual(stdout.splitlines()[-1], "script errors: 5", stdout)

    def test_a_handler_set_in_main_covers_what_runs_after_main(self):
        stdout, logs = self.run_package("HandlerInMain.lua", 5)
        self.assertEqual(error_blocks(stdout), [
            ['script error: [string "Main"]:15: the main chunk failed after setting the handler'] +
            frames("[C]: in function 'error'", '[string "Main"]:15: in main chunk', "[C]: in function 'require'",
                   "[string \"require 'Main'\"]:1: in main chunk")], stdout)
        self.assertEqual(logs, ['handled: [string "Main"]:12: the scheduled function failed'])
        self.assertEqual(stdout.splitlines()[-1], "script errors: 2", stdout)


if __name__ == "__main__":
    unittest.main()
