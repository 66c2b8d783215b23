#!/usr/bin/env python3
"""A script package runs the sequences that once made the 2D engine read freed memory or
overflow (callbacks that remove or stop their caller, held objects taken away, arguments no
script may pass) under vostel --headless; the errors are logged, the run goes on, and no
sanitizer speaks."""
import os
import unittest

from script_package import ScriptPackage, assert_ran_clean

HERE = os.path.dirname(os.path.abspath(__file__))

NOT_NULL = "gx.Director:%s: argument 1 ('scene') is nil or a freed object; a gx.Scene is needed"
WIRING = "is the action manager's own wiring; run the action with node:runAction(action)"
EXPECTED = [
    NOT_NULL % "pushScene",
    NOT_NULL % "runWithScene",
    NOT_NULL % "replaceScene",
    "camera kept true",
    "gx.ClippingNode:setStencil: argument 1 ('stencil') is the clipping node or holds it; it would be drawn "
    "without end",
    "gx.Action:setTarget " + WIRING,
    "gx.Node:setParent is the scene graph's own wiring; use parent:addChild(node) or node:removeFromParent()",
    "gx.Speed:setInnerAction: argument 1 ('action') is nil or a freed object; a gx.ActionInterval is needed",
    "getAction nil nil",
    "particles nil",
    "total 10",
    "gx.DrawNode:drawPolygon: argument 2 ('count') must be a number of points above 0",
    "gx.CardinalSplineTo:create: argument 2 ('points') holds no point; a table of {x =, y =} is needed",
    "gx.BezierTo:create: argument 2 ('points') holds 0 points; three are needed, the two control points "
    "and the end",
    "a light leaves in its enter",
    "particles empty their parent in their enter",
    "call func stops its sequence",
    "update removes its node",
    "a part removes itself in its exit",
    "a child empties its parent in its exit",
    "an item's enter removes its list",
    "a button's listener removes its group",
    "a stencil's exit frees its clipping node",
    "label nil binding nil",
    "descendants 3 mover 0",
    "a scene pops again from its exit",
    "a draw handler removes a neighbour and makes render queues",
    "letters true true",
    "the first scene runs true",
]


class Misuse2D(unittest.TestCase):
    def setUp(self):
        self.package = ScriptPackage("vostel-e2e-misuse-2d-", os.path.join(HERE, "misuse_2d_scripts", "Main.lua"))

    def tearDown(self):
        self.package.close()

    def test_misuse_is_refused_or_survived_and_the_run_goes_on(self):
        # 30 frames of 1/60 s: half a second of game time, the actions' and timers' whole span.
        result, _, logs = self.package.run_frames(30)
        assert_ran_clean(self, result)
        self.assertEqual(logs, EXPECTED, result.stdout)


if __name__ == "__main__":
    unittest.main()
