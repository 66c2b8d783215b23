/*
 * Tests a node whose drawing is done by a Lua function, together with the Lua drawing helpers that
 * function can call. Set-up leaves a running scene and a node in Lua globals, and test chunks then
 * register a draw function, which runs when the director draws a frame. Results come back three
 * ways: strings the Lua code adds to a shared list, values or error texts returned by an evaluated
 * chunk, and pixels or GL state read after the frame. A frame therefore has to be drawn between
 * registering a function and checking what it did.
 */
#include "GLScriptingTestSupport.h"

#include <GLES2/gl2.h>

#include "2d/Scene.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

namespace gxtest {
namespace {

// Holds what the tests share between C++ and Lua. The names made in set-up are Lua globals, so
// each later chunk can reach them.
class LuaGLNodeTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the chunk below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        run("calls = {}\n"
            "scene = gx.Scene:create()\n"
            "gx.Director:getInstance():runWithScene(scene)\n"
            "node = gx.GLNode:create()\n"
            "scene:addChild(node)");
    }

    void frame() { director->drawScene(); }

    // Joins the entries with '|' and empties the list, so each check sees only what was added
    // since the previous one. Two entries 'a' and 'b' read as "a|b".
    std::string calls() { return eval("local t = table.concat(calls, '|'); calls = {}; return t"); }

    // Draws the chunk inside a GL node's draw function over a dark blue background.
    host::Pixels drawInNode(const std::string& body) {
        // The body is pasted into a Lua function, with dp as shorthand for the helpers.
        // Registering replaces the node's earlier function, so a test may call this repeatedly and
        // each image shows only the latest body.
        run("node:registerScriptDrawHandler(function()\n"
            "  local dp = gx.DrawPrimitives\n" +
            body + "\nend)");
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        director->setClearColor(gx::Color4F(0.1f, 0.1f, 0.2f, 1.0f));
        frame();
        return readPixels();
    }
};

} // namespace

TEST_F(LuaGLNodeTest, TheDrawFunctionGetsTheTransformAndFlagsAtRenderTime) {
    EXPECT_EQ(
        eval("return tolua.type(node), tolua.type(gx.GLNode.create), type(gx.DrawPrimitives.drawPoint), "
             "type(gl.readPixels)"),
        "gx.GLNode function function function");
    // Lua arrays start at 1, so entries 13 and 14 of the 16 are the x and y translation of a
    // column-major matrix: position (10, 20) gives "16,10,20,number".
    run("node:setPosition({x = 10, y = 20})\n"
        "node:registerScriptDrawHandler(function(transform, flags)\n"
        "  calls[#calls + 1] = #transform .. ',' .. transform[13] .. ',' .. transform[14] .. ',' .. "
        "type(flags)\n"
        "end)");
    frame();
    EXPECT_EQ(calls(), "16,10,20,number");

    // A second function replaces the first.
    run("node:registerScriptDrawHandler(function() calls[#calls + 1] = 'second' end)");
    frame();
    EXPECT_EQ(calls(), "second");

    // One that unregisters itself finishes its call and is not called again.
    run("node:registerScriptDrawHandler(function()\n"
        "  node:unregisterScriptDrawHandler()\n"
        "  calls[#calls + 1] = 'last'\n"
        "end)");
    frame();
    // The second frame is the real check: a function still registered would leave "last|last".
    frame();
    EXPECT_EQ(calls(), "last");
}

TEST_F(LuaGLNodeTest, AnErrorInTheDrawFunctionGoesToTheTracebackAndTheFrameGoesOn) {
    // Level 0 stops error() from putting the chunk name and line before the message, so the
    // handler receives exactly 'broken'. The other node has the higher local order and draws after
    // the failing one, so its entry shows the frame carried on.
    run("function __G__TRACKBACK__(message) calls[#calls + 1] = 'traceback: ' .. tostring(message) end\n"
        "node:registerScriptDrawHandler(function() error('broken', 0) end)\n"
        "other = gx.GLNode:create()\n"
        "scene:addChild(other, 1)\n"
        "other:registerScriptDrawHandler(function() calls[#calls + 1] = 'other drew' end)");
    frame();
    EXPECT_EQ(calls(), "traceback: broken|other drew");
}

// GL state a draw function leaves behind is not trusted: the engine draws after it as if
// the function had not run.
TEST_F(LuaGLNodeTest, TheEngineDrawsAsUsualAfterADrawFunction) {
    // These settings would spoil the veil drawn next: the 1 by 1 scissor box would cut off the
    // sampled pixel, and the colour mask, whose first value is 0, would block red.
    run("node:registerScriptDrawHandler(function()\n"
        "  gl._bindBuffer(0x8892, gl._createBuffer()); gl._bindBuffer(0x8893, gl._createBuffer())\n"
        "  gl.enableVertexAttribArray(5); gl.disable(0x0BE2); gl.enable(0x0C11); gl.scissor(0, 0, 1, 1)\n"
        "  gl.enable(0x0B71); gl.depthFunc(0x0200); gl.colorMask(0, 1, 1, 1); gl.blendEquation(0x800B)\n"
        "  gl.activeTexture(0x84C3); gl._useProgram(0)\n"
        "end)\n"
        "local veil = gx.LayerColor:create({r = 255, g = 0, b = 0, a = 128}, 100, 100)\n"
        "scene:addChild(veil, 1)");
    director->setClearColor(gx::Color4F(0, 0, 1, 1));
    frame();
    const host::Pixels pixels = readPixels();
    // Half red over blue, blended, not clipped, not depth-tested away.
    const std::uint8_t* p = pixels.at(50, 590);
    // The veil's alpha is 128 of 255, so red is 255 * 128 / 255 = 128 and the blue behind it keeps
    // 255 * 127 / 255 = 127. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[2], 127, 2);
    GLint value = 0;
    // Buffers made by GL never have the name 0, so reading 0 here and below means the function's
    // two bindings were undone.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// Argument numbers count the receiver of a colon call: in create(1) the 1 is argument #2. The
// helpers are called with a dot, so the third value of drawLine is #3. Where only the start of a
// message is checked, rfind(text, 0) gives 0 exactly when the message begins with that text.
TEST_F(LuaGLNodeTest, ArgumentErrors) {
    EXPECT_EQ(eval("gx.GLNode:create(1)"),
              "error: error in function 'create'.\n     argument #2 is 'number'; '[no object]' expected.\n");
    EXPECT_EQ(eval("node:setShaderProgram(gx.Sprite:create())"),
              "error: error in function 'setShaderProgram'.\n     argument #2 is 'gx.Sprite'; 'gx.GLProgram' "
              "expected.\n");
    EXPECT_EQ(eval("gx.GLNode.setShaderProgram(nil, nil)"),
              "error: invalid 'self' in function 'setShaderProgram'");
    EXPECT_EQ(eval("node:registerScriptDrawHandler(nil)")
                  .rfind("error: error in function 'registerScriptDrawHandler'.\n     argument #2", 0),
              0u);
    EXPECT_EQ(eval("node:unregisterScriptDrawHandler(1)")
                  .rfind("error: error in function 'unregisterScriptDrawHandler'.", 0),
              0u);
    EXPECT_EQ(
        eval("gx.DrawPrimitives.drawPoly({}, 1)"),
        "error: error in function 'gxDrawPoly'.\n     argument #3 is '[no object]'; 'boolean' expected.\n");
    EXPECT_EQ(
        eval("gx.DrawPrimitives.drawLine({}, {}, 1)"),
        "error: error in function 'drawLine'.\n     argument #3 is 'number'; '[no object]' expected.\n");
    // The program is set through the node's program state.
    run("program = gx.GLProgramState:getOrCreateWithGLProgramName('ShaderPosition_uColor'):getGLProgram()\n"
        "node:setShaderProgram(program)");
    EXPECT_EQ(eval("return node:getGLProgram() == program"), "true");
}

TEST_F(LuaGLNodeTest, PointListsAndCounts) {
    // Clears the count so that draws made before this point are not included.
    testsupport::GLCallCounter::reset();
    // A count of 0 draws nothing and raises nothing.
    EXPECT_EQ(eval("gx.DrawPrimitives.drawPoints({{x = 1, y = 1}}, 0)"), "");
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawArrays"), 0);
    // A count past the list meets nil first.
    EXPECT_EQ(eval("gx.DrawPrimitives.drawPoints({{x = 1, y = 1}}, 2)"),
              "error: error in function 'drawPoints'.\n     argument #3 is 'nil'; 'table' expected.\n");
    EXPECT_EQ(eval("gx.DrawPrimitives.drawSolidPoly({{x = 1, y = 1}, 5}, 2, {r = 1, g = 1, b = 1, a = 1})")
                  .rfind("error: error in function 'drawSolidPoly'.", 0),
              0u);
    // Empty spline lists draw nothing.
    EXPECT_EQ(
        eval("gx.DrawPrimitives.drawCatmullRom({}, 10); gx.DrawPrimitives.drawCardinalSpline({}, 0.5, 10)"),
        "");
    // The counter was not reset in between, so this also shows that the two rejected calls above
    // drew nothing.
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawArrays"), 0);
}

TEST_F(LuaGLNodeTest, ShapesMatchTheGolden) {
    // Colour, point size and line width carry over from one call to the next, so the order of
    // these lines is part of the picture. Line width and point size are set back to 1 at the end.
    // The segment counts shape the curves, so changing one changes the image.
    const host::Pixels pixels = drawInNode(R"(
        gl.lineWidth(2)
        dp.drawColor4B(255, 255, 0, 255)
        dp.drawRect({x = 40, y = 440}, {x = 200, y = 600})
        dp.drawSolidRect({x = 60, y = 460}, {x = 180, y = 580}, {r = 0.2, g = 0.4, b = 1, a = 1})
        dp.drawColor4F(0, 1, 0, 1)
        dp.drawPoly({{x = 260, y = 440}, {x = 420, y = 450}, {x = 400, y = 600}, {x = 300, y = 560}}, 4, true)
        dp.drawColor4F(1, 1, 1, 1)
        dp.drawPoly({{x = 40, y = 60}, {x = 120, y = 140}, {x = 200, y = 60}}, 3, false)
        dp.drawSolidPoly({{x = 480, y = 450}, {x = 600, y = 450}, {x = 640, y = 540}, {x = 540, y = 600}}, 4,
                         {r = 1, g = 0, b = 1, a = 1})
        dp.drawColor4F(1, 0.5, 0, 1)
        dp.drawSolidCircle({x = 780, y = 520}, 60, 0, 24)
        dp.drawColor4F(1, 1, 1, 1)
        dp.drawCircle({x = 100, y = 300}, 50, 0.5, 12, true)
        dp.drawCircle({x = 300, y = 300}, 50, 0, 24, false, 2)
        dp.drawColor4F(0, 1, 1, 1)
        dp.drawQuadBezier({x = 440, y = 220}, {x = 520, y = 420}, {x = 600, y = 220}, 16)
        dp.drawColor4F(1, 0, 0, 1)
        dp.drawCubicBezier({x = 620, y = 220}, {x = 660, y = 420}, {x = 740, y = 100}, {x = 800, y = 380}, 24)
        local spline = {{x = 660, y = 60}, {x = 720, y = 180}, {x = 800, y = 80}, {x = 900, y = 200}}
        dp.drawColor4F(1, 1, 1, 1)
        dp.drawCatmullRom(spline, 40)
        dp.drawColor4F(0, 1, 0, 1)
        dp.setPointSize(8)
        dp.drawPoints({{x = 300, y = 100}, {x = 340, y = 100}, {x = 380, y = 100}}, 3)
        dp.drawColor4F(1, 0, 0, 1)
        dp.setPointSize(16)
        dp.drawPoint({x = 460, y = 100})
        dp.drawColor4F(0.5, 0.5, 0.5, 1)
        dp.drawLine({x = 20, y = 20}, {x = 940, y = 20})
        dp.setPointSize(1)
        gl.lineWidth(1)
    )");
    EXPECT_TRUE(testsupport::matchesGolden(pixels, "scripting/draw_primitives", {3, 60}));
}

TEST_F(LuaGLNodeTest, ACardinalSplineOfTensionOneHalfIsTheCatmullRomCurve) {
    const char* spline =
        "local s = {{x = 100, y = 100}, {x = 300, y = 500}, {x = 600, y = 150}, {x = 850, y = 520}}\n";
    const host::Pixels catmullRom = drawInNode(std::string(spline) + "dp.drawCatmullRom(s, 50)");
    const host::Pixels cardinal = drawInNode(std::string(spline) + "dp.drawCardinalSpline(s, 0.5, 50)");
    // The third image guards the comparison: if tension were ignored or nothing were drawn, the
    // first two would match anyway, but this one would match them too.
    const host::Pixels tense = drawInNode(std::string(spline) + "dp.drawCardinalSpline(s, 0.1, 50)");
    EXPECT_EQ(catmullRom.rgba, cardinal.rgba);
    EXPECT_NE(catmullRom.rgba, tense.rgba);
}

} // namespace gxtest
