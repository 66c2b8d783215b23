// Counts and sizes a script passes (segments, fade times, grid sides, point lists), the
// steps a frame runs for a timer or a repeat, and the nodes an action casts its target to:
// past its cap a count is an error naming the call, the argument and the cap; a frame runs
// a bounded number of steps; an action on a node of the wrong class leaves it alone.
#include <string>

#include "2d/Scene.h"
#include "GLScriptingTestSupport.h"
#include "director/Director.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaUiManualBindings.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {
namespace {

struct Row {
    const char* code;   // uses the globals the fixture makes
    const char* answer; // what eval gives: the values returned, or "error: <text>"
};

// Globals: scene (running), draw (a draw node on it), grid (a node grid on it), sprite,
// plain (a plain node on it), calls (a counter the handlers below raise).
class LuaSizeCapsTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::registerUiManualBindings(L);
        scene = gx::Scene::create();
        director->runWithScene(scene);
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        run("draw = gx.DrawNode:create(); scene:addChild(draw)\n"
            "grid = gx.NodeGrid:create(); scene:addChild(grid)\n"
            "plain = gx.Node:create(); scene:addChild(plain)\n"
            "director = gx.Director:getInstance()\n"
            "face = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\n"
            "calls = 0\n"
            "function count() calls = calls + 1 end");
        frame();
    }
    void TearDown() override {
        director->getScheduler()->setTimeScale(1.0f);
        director->setAnimationInterval(1.0 / 60);
        if (scene != nullptr)
            scene->removeAllChildren();
        GLScriptingTest::TearDown();
    }
    void frame() { director->mainLoop(1.0f / 60); }
    void check(const Row* rows, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(rows[i].code);
            EXPECT_EQ(eval(rows[i].code), rows[i].answer);
        }
    }

    gx::Scene* scene = nullptr;
};

} // namespace

// 4294967295 segments wrapped segments + 1 to 0 points, and the loop wrote through null.
TEST_F(LuaSizeCapsTest, CurveSegmentsHaveACap) {
    const Row rows[] = {
        {"draw:drawCircle({x = 0, y = 0}, 10, 0, 4294967295, false, {r = 1, g = 1, b = 1, a = 1})",
         "error: gx.DrawNode:drawCircle: argument 4 ('segments') is 4294967295, past the cap of 65536"},
        {"draw:drawCircle({x = 0, y = 0}, 10, 0, 0/0, false, 1, 1, {r = 1, g = 1, b = 1, a = 1})",
         "error: gx.DrawNode:drawCircle: argument 4 ('segments') is nan, past the cap of 65536"},
        {"draw:drawSolidCircle({x = 0, y = 0}, 10, 0, 4294967295, {r = 1, g = 1, b = 1, a = 1})",
         "error: gx.DrawNode:drawSolidCircle: argument 4 ('segments') is 4294967295, past the cap of 65536"},
        {"draw:drawQuadBezier({x = 0, y = 0}, {x = 5, y = 9}, {x = 9, y = 0}, 1e10, {r = 1, g = 1, b = 1, a "
         "= 1})",
         "error: gx.DrawNode:drawQuadBezier: argument 4 ('segments') is 10000000000, past the cap of 65536"},
        {"draw:drawCubicBezier({x = 0, y = 0}, {x = 1, y = 9}, {x = 8, y = 9}, {x = 9, y = 0}, 4294967295,"
         " {r = 1, g = 1, b = 1, a = 1})",
         "error: gx.DrawNode:drawCubicBezier: argument 5 ('segments') is 4294967295, past the cap of 65536"},
        {"draw:drawCardinalSpline({{x = 0, y = 0}, {x = 9, y = 9}}, 0.5, 4294967295, {r = 1, g = 1, b = 1, a "
         "= 1})",
         "error: gx.DrawNode:drawCardinalSpline: argument 3 ('segments') is 4294967295, past the cap of "
         "65536"},
        {"draw:drawCatmullRom({{x = 0, y = 0}, {x = 9, y = 9}}, 4294967295, {r = 1, g = 1, b = 1, a = 1})",
         "error: gx.DrawNode:drawCatmullRom: argument 2 ('segments') is 4294967295, past the cap of 65536"},
        {"gx.DrawPrimitives.drawCircle({x = 0, y = 0}, 10, 0, 4294967295, false)",
         "error: gx.DrawPrimitives.drawCircle: argument 4 ('segments') is 4294967295, past the cap of 65536"},
        {"gx.DrawPrimitives.drawSolidCircle({x = 0, y = 0}, 10, 0, 4294967295)",
         "error: gx.DrawPrimitives.drawSolidCircle: argument 4 ('segments') is 4294967295, past the cap of "
         "65536"},
        {"gx.DrawPrimitives.drawQuadBezier({x = 0, y = 0}, {x = 5, y = 9}, {x = 9, y = 0}, 4294967295)",
         "error: gx.DrawPrimitives.drawQuadBezier: argument 4 ('segments') is 4294967295, past the cap of "
         "65536"},
        {"gx.DrawPrimitives.drawCubicBezier({x = 0, y = 0}, {x = 1, y = 9}, {x = 8, y = 9}, {x = 9, y = 0}, "
         "4294967295)",
         "error: gx.DrawPrimitives.drawCubicBezier: argument 5 ('segments') is 4294967295, past the cap of "
         "65536"},
        {"gx.DrawPrimitives.drawCatmullRom({{x = 0, y = 0}, {x = 9, y = 9}}, 4294967295)",
         "error: gx.DrawPrimitives.drawCatmullRom: argument 2 ('segments') is 4294967295, past the cap of "
         "65536"},
        {"gx.DrawPrimitives.drawCardinalSpline({{x = 0, y = 0}, {x = 9, y = 9}}, 0.5, 4294967295)",
         "error: gx.DrawPrimitives.drawCardinalSpline: argument 3 ('segments') is 4294967295, past the cap "
         "of "
         "65536"},
        // At the cap and below, the shapes are drawn.
        {"draw:drawCircle({x = 0, y = 0}, 10, 0, 65536, false, {r = 1, g = 1, b = 1, a = 1})\n"
         "draw:drawQuadBezier({x = 0, y = 0}, {x = 5, y = 9}, {x = 9, y = 0}, 16, {r = 1, g = 1, b = 1, a = "
         "1})",
         ""},
    };
    check(rows, std::size(rows));
    frame();
}

// The fade time times the frame rate sizes a streak's arrays: 1e10 seconds asked for more
// memory than there is, and so did a short fade at a frame rate a script had raised.
TEST_F(LuaSizeCapsTest, StreakFadeTimesHaveACap) {
    const Row rows[] = {
        {"gx.MotionStreak:create(1e10, 1, 8, {r = 255, g = 255, b = 255}, 'none.png')",
         "error: gx.MotionStreak:create: argument 1 ('fade') is 10000000000, past the cap of 3600"},
        {"gx.MotionStreak3D:create(1e10, 1, 8, {r = 255, g = 255, b = 255}, 'none.png')",
         "error: gx.MotionStreak3D:create: argument 1 ('fade') is 10000000000, past the cap of 3600"},
        {"return tolua.type(gx.MotionStreak:create(2, 1, 8, {r = 255, g = 255, b = 255}, 'none.png'))",
         "gx.MotionStreak"},
        {"director:setAnimationInterval(1e-9)\n"
         "return gx.MotionStreak:create(2, 1, 8, {r = 255, g = 255, b = 255}, 'none.png')",
         "nil"},
    };
    check(rows, std::size(rows));
    EXPECT_TRUE(logged("MotionStreak: the fade time x the frame rate of 2e+09 is past the cap of 262142"));
}

// 70,000 x 70,000 tiles overflowed the int that sized the mesh.
TEST_F(LuaSizeCapsTest, GridSidesHaveACap) {
    const Row rows[] = {
        {"gx.ShakyTiles3D:create(1, {width = 70000, height = 70000}, 2, false)",
         "error: gx.ShakyTiles3D:create: argument 2 ('gridSize.width') is 70000, past the cap of 128"},
        {"gx.Waves3D:create(1, {width = 10, height = 1e9}, 2, 3)",
         "error: gx.Waves3D:create: argument 2 ('gridSize.height') is 1000000000, past the cap of 128"},
        {"gx.SplitRows:create(1, 4294967295)",
         "error: gx.SplitRows:create: argument 2 ('rows') is 4294967295, past the cap of 128"},
        {"gx.TransitionFadeTR:create(1, gx.Scene:create()):actionWithSize({width = 1e6, height = 2})",
         "error: gx.TransitionFadeTR:actionWithSize: argument 1 ('size.width') is 1000000, past the cap of "
         "128"},
        {"grid:runAction(gx.ShakyTiles3D:create(0.1, {width = 128, height = 128}, 2, false))", ""},
        // Twice a range past half an int overflowed.
        {"grid:runAction(gx.Spawn:create(gx.Shaky3D:create(0.1, {width = 2, height = 2}, 1e10, true),\n"
         "  gx.ShatteredTiles3D:create(0.1, {width = 2, height = 2}, 1e10, true)))",
         ""},
    };
    check(rows, std::size(rows));
    for (int i = 0; i < 3; ++i)
        frame();
}

// A length past its text read past the text's end; an outline of 100,000 points, a render
// texture of 100,000 x 100,000 and four billion particles asked for more memory than there is.
TEST_F(LuaSizeCapsTest, TextsOutlinesTexturesAndParticlesHaveCaps) {
    const Row rows[] = {
        {"local t = gx.TextFieldTTF:create('W', 'Arial', 12); scene:addChild(t); t:insertText('abc', 100000)",
         "error: gx.TextFieldTTF:insertText: argument 2 ('length') is 100000, past the cap of 3"},
        {"local t = gxui.UIGXTextField:create('W', 'Arial', 12); scene:addChild(t); t:insertText('abc', "
         "100000)",
         "error: gxui.UIGXTextField:insertText: argument 2 ('length') is 100000, past the cap of 3"},
        {"local t = gx.TextFieldTTF:create('W', 'Arial', 12); scene:addChild(t); t:insertText('abcd', 2)\n"
         "return t:getString()",
         "ab"},
        {"gx.Label:createWithTTF('W', face, 20):enableOutline({r = 1, g = 1, b = 1, a = 255}, 100000)",
         "error: gx.Label:enableOutline: argument 2 ('outlineSize') is 100000, past the cap of 256"},
        {"gxui.Text:create('W', face, 20):enableOutline({r = 1, g = 1, b = 1, a = 255}, 100000)",
         "error: gxui.Text:enableOutline: argument 2 ('outlineSize') is 100000, past the cap of 256"},
        {"gx.RenderTexture:create(100000, 100000)",
         "error: gx.RenderTexture:create: argument 1 ('w') is 100000, past the cap of 8192"},
        {"gx.ParticleData:new():init(4294967295)",
         "error: gx.ParticleData:init: argument 1 ('count') is 4294967295, past the cap of 1000000"},
    };
    check(rows, std::size(rows));
    frame();
}

// The "gl" table: a count of two billion numbers was read from a table of none, and the
// bytes of an image of 2147483647 x 2147483647, or of a row length and skips past an int,
// overflowed the product that sizes the buffer GL writes into.
TEST_F(LuaSizeCapsTest, GLCountsAndImagesHaveCaps) {
    const Row rows[] = {
        {"gl.uniform1fv(0, 1, 2000000000, {})",
         "error: gl.uniform1fv: argument 3 ('length') is 2000000000, past the cap of 16777216"},
        {"gl.vertexAttrib4fv(0, 2000000000, {})",
         "error: gl.vertexAttrib4fv: argument 2 ('length') is 2000000000, past the cap of 16777216"},
        {"gl.readPixels(0, 0, 2147483647, 2147483647, 6408, 5121, 16)",
         "error: gl.readPixels: argument 3 ('width') is 2147483647, past the cap of 8192"},
        // GL_UNPACK_ROW_LENGTH and GL_UNPACK_SKIP_ROWS at their most: the upload is refused.
        {"gl.pixelStorei(3314, 2147483647); gl.pixelStorei(3315, 2147483647)\n"
         "local t = gl._createTexture(); gl._bindTexture(3553, t)\n"
         "gl._texImage2D(3553, 0, 6408, 2, 2, 0, 6408, 5121, 16, {})\n"
         "gl.pixelStorei(3314, 0); gl.pixelStorei(3315, 0); gl._bindTexture(3553, 0); gl._deleteTexture(t); "
         "return 'drawn on'",
         "drawn on"},
    };
    check(rows, std::size(rows));
    frame();
}

// An empty array, which create refuses, threw out of the frame once the action ran, and its
// reverse indexed at SIZE_MAX.
TEST_F(LuaSizeCapsTest, SplinePointsAreNeverEmpty) {
    const Row rows[] = {
        {"to = gx.CardinalSplineTo:create(0.1, {{x = 0, y = 0}, {x = 30, y = 40}}, 0.5)\n"
         "by = gx.CardinalSplineBy:create(0.1, {{x = 0, y = 0}, {x = 30, y = 40}}, 0.5)\n"
         "return to:setPoints(gx.PointArray:create(0)), by:setPoints(gx.PointArray:create(0))",
         "false false"},
        {"to:setPoints(nil)",
         "error: gx.CardinalSplineTo:setPoints: argument 1 ('points') is nil or a freed object; a "
         "gx.PointArray is needed, got nil ([string \"to:setPoints(nil)\"]:1)"},
        {"plain:runAction(gx.Sequence:create(to, by, by:reverse(), to:reverse(), to:clone()))\n"
         "return to:getPoints():count(), gx.PointArray:create(0):getControlPointAtIndex(3).x",
         "2 0"},
    };
    check(rows, std::size(rows));
    for (int i = 0; i < 45; ++i)
        frame();
    EXPECT_EQ(eval("return plain:getPositionX(), plain:getPositionY(), plain:getNumberOfRunningActions()"),
              "30 40 0");
}

// A speed of 1e30 on a repeat of four billion ran every execution due in one frame.
TEST_F(LuaSizeCapsTest, AFrameRunsABoundedNumberOfRepeats) {
    run("plain:runAction(gx.Speed:create(gx.Repeat:create(gx.Sequence:create(gx.DelayTime:create(1),\n"
        "  gx.CallFunc:create(count)), 4294967295), 1e30))");
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(eval("return calls > 0 and calls <= 3000"), "true");
    run("plain:stopAllActions()");
}

// FlipX and FlipY cast their target to a sprite unchecked, and wrote past a plain node.
TEST_F(LuaSizeCapsTest, ActionsLeaveNodesOfAnotherClassAlone) {
    run("sprite = gx.Sprite:create(); scene:addChild(sprite)\n"
        "plain:runAction(gx.Sequence:create(gx.FlipX:create(true), gx.FlipY:create(true)))\n"
        "sprite:runAction(gx.Sequence:create(gx.FlipX:create(true), gx.FlipY:create(true)))\n"
        "plain:runAction(gx.ProgressTo:create(0.01, 50))");
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(eval("return sprite:isFlippedX(), sprite:isFlippedY(), plain:getNumberOfRunningActions()"),
              "true true 0");
    EXPECT_TRUE(logged("FlipX::startWithTarget: the target is not a sprite; it is left alone"));
    EXPECT_TRUE(logged("FlipY::startWithTarget: the target is not a sprite; it is left alone"));
    EXPECT_TRUE(logged("ProgressTo::startWithTarget: the target is not a progress timer; it is left alone"));
}

} // namespace gxtest
