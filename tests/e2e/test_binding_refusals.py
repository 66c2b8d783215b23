#!/usr/bin/env python3
"""A script package hands a node to gx.Sequence:create, an object of another class as self to
the scheduler, menu, console, audio profile and hand-written node functions, casts, hands
ownership and releases what it may not, keeps singletons past their end, nests a listener's
event without end, calls the engine's own wiring and, from a scheduled function, steps of the
frame loop (refused inside the pass they start, a touch fed from there runs), and logs the errors
under vostel --headless; the run goes on, the working calls still work, and no sanitizer speaks."""
import os
import unittest

from script_package import ScriptPackage, assert_ran_clean

HERE = os.path.dirname(os.path.abspath(__file__))

NO_RETAIN_LEFT = ("no retain of a script is left to undo on this object (a release too many, a second "
                  "autorelease, or an object its parent, cache or collector holds)")
REENTRY = "%s would re-enter %s, which is running: call it from outside it"

EXPECTED = [
    "error in function 'tolua_gx_Sequence_create'.\\n     argument #3 is 'gx.Node'; "
    "'gx.FiniteTimeAction' expected.\\ngx.Sequence:create argument 2 expected gx.FiniteTimeAction, got gx.Node "
    "(Main:17)",
    "error in function 'tolua_gx_Spawn_create'.\\n     argument #2 is array of 'table'; "
    "array of 'gx.FiniteTimeAction' expected.\\ngx.Spawn:create argument 1 expected gx.FiniteTimeAction, got "
    "table (Main:17)",
    "invalid 'self' in function 'tolua_gx_Scheduler_scheduleScriptFunc'\\ngx.Scheduler:scheduleScriptFunc called on gx.Node, not a gx.Scheduler (Main:17)",
    "invalid 'self' in function 'lua_gx_Menu_alignItemsInRows'\\ngx.Menu:alignItemsInRows called on gx.Node, not a gx.Menu (Main:17)",
    "invalid 'cobj' in function 'lua_gx_Console_addCommand': gx.Console:addCommand called on gx.Node, not a gx.Console (Main:17)",
    "invalid 'self' in function 'lua_get_AudioProfile_name'\\ngxexp.AudioProfile:name called on gx.Node, not a gxexp.AudioProfile (Main:17)",
    "invalid 'self' in function 'tolua_gx_Node_getPosition'\\ngx.Node:getPosition called on gx.AABB, not a gx.Node (Main:17)",
    "invalid 'cobj' in function 'lua_gx_Node_setContentSize': gx.Node:setContentSize called on gx.Texture2D, not a gx.Node (Main:17)",
    "invalid 'cobj' in function 'lua_gx_RenderTexture_endToLua': gx.RenderTexture:endToLua called on gx.Sprite, not a gx.RenderTexture (Main:17)",
    "tolua.cast: a gx.Node is no gx.Sprite; a value casts only to a class it is",
    "tolua.takeownership: a gx.Node is an engine object, kept by its reference count: retain and release it instead",
    "tolua.releaseownership: a gx.XMLHttpRequest is an engine object, kept by its reference count: retain and "
    "release it instead",
    "gx.Ref:release: " + NO_RETAIN_LEFT,
    "gx.Ref:autorelease: " + NO_RETAIN_LEFT,
    "gx.Ref:release: " + NO_RETAIN_LEFT,
    "gx.Ref:release: " + NO_RETAIN_LEFT,
    "invalid 'cobj' in function 'lua_gx_UserDefault_getIntegerForKey': gx.UserDefault:getIntegerForKey called on a freed gx.UserDefault, which is gone (Main:17)",
    "invalid 'cobj' in function 'lua_gx_FileUtils_isFileExist': gx.FileUtils:isFileExist called on a freed gx.FileUtils, which is gone (Main:17)",
    # The main chunk is the first of the 200 nested calls.
    "nesting 199 0 true",
    "gx.Director:setEventDispatcher is the Director's own wiring: the listeners on its dispatcher would go "
    "quiet; turn input off with dispatcher:setInputEnabled(false)",
    "gx.Node:onEnter is the scene graph's own wiring; a node enters and exits as it is added to and removed from "
    "the running scene: use parent:addChild(node) or node:removeFromParent()",
    "gx.Action:step is the action manager's own step; run the action with node:runAction(action)",
    "gx.Scheduler:setMain is the Director's own wiring; the main scheduler is the Director's: "
    "director:getScheduler()",
    "KelDeviceStatusListener:init is the game's own start-up, made once; set the listeners with "
    "addLifecycleEventListener and the like",
    "gx.Node:init initialises an object not yet in use, and this one is in use (a node with a parent or running); "
    "make a new one",
    "fresh init true",
    "camera depth 0 0",
    "menu 40",
    REENTRY % ("gx.Director:mainLoop", "the Director's frame"),
    REENTRY % ("gx.Scheduler:update", "this scheduler's update"),
    "no error",
    "steps gx.Node",
]


class BindingRefusals(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-refusals-", os.path.join(HERE, "binding_refusal_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_wrong_classes_are_refused_and_the_run_goes_on(self):
        # 30 frames of 1/60 s: half a second of game time, the actions' and timers' whole span.
        result, _, logs = self.package.run_frames(30)
        assert_ran_clean(self, result)
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
