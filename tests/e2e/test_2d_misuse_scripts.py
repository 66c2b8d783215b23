#!/usr/bin/env python3
"""A script package runs the sequences that once made the 2D engine read freed memory, overflow
or leak (callbacks that remove or stop their caller, held objects taken away, holds that close
a loop, arguments no script may pass, counts past their caps, steps due without end) under
vostel --headless; the errors are logged, the run goes on, and no sanitizer speaks."""
import os
import unittest

from script_package import ScriptPackage, assert_ran_clean

HERE = os.path.dirname(os.path.abspath(__file__))

NOT_NULL = "gx.Director:%s: argument 1 ('scene') is nil or a freed object; a gx.Scene is needed, got nil (Main:%d)"
WIRING = "is the action manager's own wiring; run the action with node:runAction(action)"
LOOP = ("%s: refused a hold that would close a loop (an object given is the receiver, or holds it through its "
        "children or what it keeps); it would never be freed")
GRID_LOOP = ("gx.NodeGrid:setTarget: argument 1 ('target') is the grid node or a node above it; it would be "
             "visited without end")
EXPECTED = [
    NOT_NULL % ("pushScene", 20),
    NOT_NULL % ("runWithScene", 21),
    NOT_NULL % ("replaceScene", 22),
    "camera kept true",
    "gx.ClippingNode:setStencil: argument 1 ('stencil') is the clipping node or holds it; it would be drawn "
    "without end",
    "gx.Action:setTarget " + WIRING,
    "gx.Node:setParent is the scene graph's own wiring; use parent:addChild(node) or node:removeFromParent()",
    "gx.Speed:setInnerAction: argument 1 ('action') is nil or a freed object; a gx.ActionInterval is needed, got nil (Main:186)",
    "getAction nil nil",
    "gx.ParticleSystemQuad:createWithTotalParticles: argument 1 ('numberOfParticles') is 10000000000, past the "
    "cap of 1000000",
    "gx.ParticleSystem:setTotalParticles: argument 1 ('totalParticles') is 10000000000, past the cap of "
    "1000000",
    "total 10",
    "gx.DrawNode:drawPolygon: argument 2 ('count') must be a number of points above 0",
    "gx.CardinalSplineTo:create: argument 2 ('points') holds no point; a table of {x =, y =} is needed",
    "gx.BezierTo:create: argument 2 ('points') holds 0 points; three are needed, the two control points "
    "and the end",
    LOOP % "gx.ProtectedNode:addProtectedChild",
    "gx.Director:initProjectionMatrixStack: argument 1 ('stackCount') is 1000000000000, past the cap of 64",
    "gx.DrawNode:drawCircle: argument 4 ('segments') is 4294967295, past the cap of 65536",
    "gx.MotionStreak:create: argument 1 ('fade') is 10000000000, past the cap of 3600",
    "gx.ShakyTiles3D:create: argument 2 ('gridSize.width') is 70000, past the cap of 128",
    "points kept true",
    GRID_LOOP,
    GRID_LOOP,
    "gx.Node:setUserObject: argument 1 ('userObject') is the node itself, a node above it or a node holding it; "
    "it would never be freed",
    "gx.LayerMultiplex:addLayer: argument 1 ('layer') is the multiplex or holds it; it would never be freed",
    LOOP % "gxui.PageView:addPage",
    LOOP % "gxui.ListView:insertCustomItem",
    "pages 0 0 items 0 0",
    LOOP % "gx.Repeat:initWithAction",
    "parallax 0",
    "gx.FadeIn:setReverseAction: argument 1 ('action') is the fade or holds it (its own reverse); it would never "
    "be freed",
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
