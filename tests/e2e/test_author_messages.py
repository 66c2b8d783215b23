#!/usr/bin/env python3
"""What a game author sees, under vostel --headless, for the faults of a first day: each file a
script asks for that is not there is named once, with what asked for it and the script's line;
the settings store and the scheduler refuse what they cannot take with an error naming the call;
an empty text field's length is its text's; the node searches take both call forms."""
import os
import re
import unittest

from script_package import ScriptPackage, assert_ran_clean

HERE = os.path.dirname(os.path.abspath(__file__))

# (the line the engine writes, the script line that asked); the place reads
# '[string "Main"]:LINE, CALL' after the asker.
MISSING = [
    ('missing image "missing/hero.png", asked for by Sprite', 23, "gx.Sprite:create"),
    ('missing image "missing/button.png", asked for by ui::Button', 25, "gxui.Button:create"),
    ('missing image "missing/view.png", asked for by ui::ImageView', 26, "gxui.ImageView:create"),
    ('missing particle list "missing/fire.plist", asked for by ParticleSystem', 27,
     "gx.ParticleSystemQuad:create"),
    ('missing font "missing/font.ttf", asked for by Label', 28, "gx.Label:createWithTTF"),
    ('missing bitmap font "missing/digits.fnt", asked for by Label', 29, "gx.Label:createWithBMFont"),
    ('missing tile map "missing/level.tmx", asked for by TMXTiledMap', 30, "gx.TMXTiledMap:create"),
    ('missing model "missing/ship.c3b", asked for by Sprite3D', 31, "gx.Sprite3D:create"),
    ('missing sound "missing/jump.ogg", asked for by AudioEngine::play2d', 32, "gxexp.AudioEngine:play2d"),
    ('missing text "missing/notes.txt", asked for by FileUtils::getStringFromFile', 33,
     "gx.FileUtils:getStringFromFile"),
    ('missing download address "", asked for by TamHttpClient::download', 34, "TamHttpClient:download"),
]

REFUSED = 'gx.UserDefault:setStringForKey: not stored: cannot store "name": '
CONTROL = REFUSED + "text holds a control character that XML cannot carry at /name"
NOT_UTF8 = REFUSED + "text is not valid UTF-8 at /name"

EXPECTED = [
    "play2d -1",
    "text []",
    "download nil",
    CONTROL,
    NOT_UTF8,
    "stored [none]",
    "gx.Scheduler:setTimeScale: a time scale must be a finite number, not inf",
    "gx.Scheduler:setTimeScale: a time scale must be a finite number, not nan",
    "time scale 1",
    "empty field 0",
    "findChild 3 3",
    "findChildren 2 2",
]


class AuthorMessages(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-author-", os.path.join(HERE, "author_message_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_each_fault_says_what_where_and_why_once(self):
        result, _, logs = self.package.run_frames(3)
        assert_ran_clean(self, result)
        self.assertEqual(logs, EXPECTED, result.stdout)
        lines = result.stdout.splitlines()
        for text, line, call in MISSING:
            with self.subTest(text):
                said = [entry for entry in lines if entry.startswith(text)]
                # Once, though the sprite asks three times.
                self.assertEqual(len(said), 1, result.stdout)
                self.assertRegex(said[0], re.escape(text) + r" \(.*Main.*:%d, %s\)$" % (line, re.escape(call)))
        self.assertIn("UserDefault::setStringForKey: not stored: cannot store \"name\": text holds a control "
                      "character that XML cannot carry at /name", result.stdout)
        self.assertIn("Scheduler::setTimeScale: inf refused: a time scale must be a finite number", result.stdout)


if __name__ == "__main__":
    unittest.main()
