/*
 * Checks the Lua bindings of the drawing classes by running short scripts and looking at what they
 * leave behind. eval gives a script's results as one text, with an "error: " in front when it
 * raised, so results and exact messages are compared the same way. Where a call should reach the
 * GPU, the test draws a scene and reads pixels, or asks GL for the uniform or texture state
 * directly. The fixture leaves a running scene and a white colour in script globals, and the
 * program test builds its shaders from files in a temporary folder.
 */
#include "GLScriptingTestSupport.h"

#include <fstream>

#include <GLES2/gl2.h>

#include "support/GLCallCounter.h"
#include "support/TempFolder.h"

namespace gxtest {
namespace {

// The attribute has to feed gl_Position: a linker may drop an unused one, and getVertexAttrib
// would then have nothing to find.
const char* const kProgramVertexShader = R"(
attribute vec4 a_position;
void main() { gl_Position = a_position; }
)";

// Each uniform takes part in the colour, and both elements of u_pairs are read, because an unused
// uniform may be optimised away and its location would then be -1.
const char* const kProgramFragmentShader = R"(
precision mediump float;
uniform ivec2 u_pairs[2];
uniform mat4 u_matrix;
uniform vec4 u_tint;
void main() { gl_FragColor = vec4(float(u_pairs[0].x + u_pairs[1].y)) + u_matrix[2] + u_tint; }
)";

class LuaDrawingBindingsTest : public GLScriptingTest {
protected:
    // Builds on the base fixture, then makes the scene the running one, so that nodes a script
    // adds to it are drawn by drawScene.
    void SetUp() override {
        GLScriptingTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the script below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        // Colours are given to the bindings as tables with parts from 0 to 1, so this one reads
        // back as 255 in a pixel.
        run("scene = gx.Scene:create()\n"
            "gx.Director:getInstance():runWithScene(scene)\n"
            "white = {r = 1, g = 1, b = 1, a = 1}");
    }

    // A program made by the script from two shader files; "program" holds it.
    void makeProgram() {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before the script opens them.
        std::ofstream(_folder / "test.vsh") << kProgramVertexShader;
        std::ofstream(_folder / "test.fsh") << kProgramFragmentShader;
        // Linking has to come first: GL gives uniform locations only for a linked program, and
        // only such a program can be put to use, which the setters need.
        run("program = gx.GLProgram:create('" + (_folder / "test.vsh") + "', '" + (_folder / "test.fsh") +
            "')\n"
            "program:link(); program:updateUniforms(); program:use()");
    }

    // Asks the script's object for its GL name by calling its getProgram method, then asks GL
    // itself for the location. That keeps the lookup independent of the getUniformLocation binding
    // under test.
    int location(const char* name) {
        lua_getglobal(L, "program");
        lua_getfield(L, -1, "getProgram");
        // The stack is now program, method, program: the copy becomes self for the call, and the
        // first one stays below.
        lua_pushvalue(L, -2);
        lua_call(L, 1, 1);
        _program = static_cast<GLuint>(lua_tonumber(L, -1));
        // Takes off the number and the program that was left under it, so the stack is as it was
        // before.
        lua_pop(L, 2);
        return glGetUniformLocation(_program, name);
    }

    testsupport::TempFolder _folder{"gx-drawing"};
    GLuint _program = 0;
};

} // namespace

// Runs in three stages whose order matters: calls that must draw nothing, calls that must raise,
// then one good call of each form. The black pixel has to be read before the good calls, since the
// red square later covers that spot.
TEST_F(LuaDrawingBindingsTest, DrawNodePointListsAndArrays) {
    run("node = gx.DrawNode:create(); scene:addChild(node)");
    // A count past the points given draws nothing and raises nothing.
    EXPECT_EQ(eval("node:drawPolygon({{x = 10, y = 10}, {x = 100, y = 10}}, 3, white, 1, white)"), "");
    // Here the count fits the points, but the third argument is 1 where the wrong-self call
    // further down passes true. This too must end without an error.
    EXPECT_EQ(eval("node:drawPoly({{x = 10, y = 10}, {x = 100, y = 10}}, 2, 1, white)"), "");
    // Neither an empty list nor a list with a point that lacks y and an item that is no table may
    // raise.
    EXPECT_EQ(
        eval("node:drawCatmullRom({}, 10, white); node:drawCardinalSpline({{x = 1}, 5}, 0.5, 10, white)"),
        "");
    // Pixel rows count down from the top, so in a picture 640 high row 630 is about y = 10, the
    // height of the lines asked for above.
    director->drawScene();
    EXPECT_EQ(readPixels().at(50, 630)[0], 0);

    // A count of 0, or one that is not a number, raises the count text; the polygon calls
    // name the argument.
    EXPECT_EQ(eval("node:drawPoints({{x = 1, y = 1}}, 0, white)"),
              "error: gx.DrawNode:drawPoints has wrong number of arguments: 3, was expecting 3 \n");
    EXPECT_EQ(eval("node:drawPolygon({}, 'x', white, 1, white)"),
              "error: gx.DrawNode:drawPolygon: argument 2 ('count') must be a number of points above 0");
    EXPECT_EQ(eval("node:drawSolidPoly({}, 2)"),
              "error: gx.DrawNode:drawSolidPoly has wrong number of arguments: 2, was expecting 3 \n");
    // Lua quotes the start of the chunk as its name and cuts a long one with "...", so changing
    // the script text here changes the expected message too.
    EXPECT_EQ(eval("gx.DrawNode.drawPolygon(nil, {}, 1, white, 1, white)"),
              "error: invalid 'self' in function 'tolua_gx_DrawNode_drawPolygon'\ngx.DrawNode:drawPolygon "
              "called on nil, not a gx.DrawNode (call it with ':') ([string \"gx.DrawNode.drawPolygon(nil, "
              "{}, 1, white, 1,...\"]:1)");
    // The hint about ':' belongs to a nil self; an object of another class is named without it.
    EXPECT_EQ(
        eval("gx.DrawNode.drawPoly(gx.Sprite:create(), {}, 1, true, white)"),
        "error: invalid 'self' in function 'lua_gx_DrawNode_drawPoly': gx.DrawNode:drawPoly called on "
        "gx.Sprite, not a gx.DrawNode ([string \"gx.DrawNode.drawPoly(gx.Sprite:create(), {}, ...\"]:1)");

    // Each form draws where it should.
    run("node:drawSolidPoly({{x = 0, y = 0}, {x = 100, y = 0}, {x = 100, y = 100}, {x = 0, y = 100}}, 4, "
        "{r = 1, g = 0, b = 0, a = 1})\n"
        "node:drawPolygon({{x = 200, y = 0}, {x = 300, y = 0}, {x = 300, y = 100}}, 3, {r = 0, g = 1, b = 0, "
        "a = 1}, "
        "0, white)\n"
        "node:drawPoints({{x = 500, y = 50}}, 1, 20, {r = 0, g = 0, b = 1, a = 1})\n"
        "node:drawCatmullRom({{x = 600, y = 50}, {x = 700, y = 50}, {x = 800, y = 50}}, 20, white)");
    // The four shapes lie apart from each other, so each pixel below answers for one of them.
    director->drawScene();
    const host::Pixels pixels = readPixels();
    EXPECT_EQ(pixels.at(50, 590)[0], 255);
    // The triangle's long side follows y = x - 200. At x = 290 it reaches up to 90, so the point
    // near y = 10 is well inside.
    EXPECT_EQ(pixels.at(290, 630)[1], 255);
    EXPECT_EQ(pixels.at(500, 590)[2], 255);
    // The middle control point (700, 50) lies on the curve, as a Catmull-Rom spline passes through
    // it.
    EXPECT_EQ(pixels.at(700, 590)[0], 255);
}

// Sets the factors as a table and as two numbers and reads them back through getBlendFunc. Scripts
// write them in hex and the results print in decimal: 0x303 is 771, 0x302 is 770.
TEST_F(LuaDrawingBindingsTest, SetBlendFuncTakesATableOrTwoNumbers) {
    run("sprite = gx.Sprite:create()\n"
        "sprite:setBlendFunc({src = 1, dst = 0x303})");
    EXPECT_EQ(eval("local b = sprite:getBlendFunc(); return b.src, b.dst"), "1 771");
    run("sprite:setBlendFunc(0x302, 1)");
    EXPECT_EQ(eval("local b = sprite:getBlendFunc(); return b.src, b.dst"), "770 1");
    // Other counts reach the generated function and its texts.
    EXPECT_EQ(
        eval("sprite:setBlendFunc(1)"),
        "error: invalid arguments in function 'lua_gx_Sprite_setBlendFunc': gx.Sprite:setBlendFunc argument "
        "1 ('blendFunc') expected BlendFunc table, got number ([string \"sprite:setBlendFunc(1)\"]:1)");
    // Two numbers lead to the shared function, which its name in the text shows, yet the message
    // still speaks of gx.Sprite. The single argument above ended in the sprite's own function.
    EXPECT_EQ(eval("gx.Sprite.setBlendFunc(nil, 1, 1)"),
              "error: invalid 'self' in function 'tolua_gx_setBlendFunc': gx.Sprite:setBlendFunc called on "
              "nil, not a gx.Sprite (call it with ':') ([string \"gx.Sprite.setBlendFunc(nil, 1, 1)\"]:1)");
    // A factor that does not convert sets nothing.
    EXPECT_EQ(eval("sprite:setBlendFunc('x', 1); local b = sprite:getBlendFunc(); return b.src, b.dst"),
              "770 1");

    // The same binding serves the other drawing classes.
    EXPECT_EQ(
        eval("local texture = gx.RenderTexture:create(8, 8):getSprite():getTexture()\n"
             "local objects = {gx.DrawNode:create(), gx.LayerColor:create(), "
             "gx.SpriteBatchNode:createWithTexture(texture, 4), "
             "gx.ParticleSystemQuad:createWithTotalParticles(4), "
             "gx.MotionStreak:create(1, 1, 8, white, texture), "
             "gx.ParticleBatchNode:createWithTexture(texture, 4)}\n"
             "local out = {}\n"
             "for _, o in ipairs(objects) do\n"
             "  o:setBlendFunc(0x306, 0x307)\n"
             "  local b = o:getBlendFunc()\n"
             "  out[#out + 1] = tolua.type(o) .. '=' .. b.src .. ',' .. b.dst\n"
             "end\n"
             "return table.concat(out, ' ')"),
        "gx.DrawNode=774,775 gx.LayerColor=774,775 gx.SpriteBatchNode=774,775 gx.ParticleSystemQuad=774,775 "
        "gx.MotionStreak=774,775 gx.ParticleBatchNode=774,775");
}

// Sets uniforms through the script and reads them back with plain GL queries, so a setter that
// only appeared to work would be found out. The wrong calls and the lookups by name follow.
TEST_F(LuaDrawingBindingsTest, ProgramUniformSetters) {
    makeProgram();
    EXPECT_EQ(eval("return tolua.type(program), program:getProgram() > 0"), "gx.GLProgram true");
    // The last argument counts ivec2 elements, not numbers: four numbers make 2 pairs. The assert
    // checks that the setter returns the program itself.
    run("assert(program:setUniformLocationWith2iv(program:getUniformLocation('u_pairs'), {1, 2, 3, 4}, 2) == "
        "program)");
    GLint pairs[2] = {};
    // GL returns one array element per query, so each element is asked for by its own indexed
    // name.
    glGetUniformiv(_program, location("u_pairs[0]"), pairs);
    EXPECT_EQ(pairs[0], 1);
    EXPECT_EQ(pairs[1], 2);
    glGetUniformiv(_program, location("u_pairs[1]"), pairs);
    EXPECT_EQ(pairs[0], 3);
    EXPECT_EQ(pairs[1], 4);

    // Calls chain: each setter returns the program.
    run("local m = {}\n"
        "for i = 1, 16 do m[i] = i end\n"
        "program:setUniformLocationWithMatrix4fv(program:getUniformLocation('u_matrix'), m, 1)"
        ":setUniformLocationF32(program:getUniformLocation('u_tint'), 0.25, 0.5, 0.75, 1)");
    GLfloat matrix[16] = {};
    glGetUniformfv(_program, location("u_matrix"), matrix);
    // The script filled m[1] to m[16] with their own index, so a Lua index i arrives at i - 1: 1
    // at the start and 16 at the end.
    EXPECT_FLOAT_EQ(matrix[0], 1);
    EXPECT_FLOAT_EQ(matrix[15], 16);
    GLfloat tint[4] = {};
    glGetUniformfv(_program, location("u_tint"), tint);
    EXPECT_FLOAT_EQ(tint[1], 0.5f);
    EXPECT_FLOAT_EQ(tint[3], 1.0f);

    // Six arguments are the location and five values, one more than a vec4 holds; the program
    // before the colon is not counted.
    EXPECT_EQ(
        eval("program:setUniformLocationF32(0, 1, 2, 3, 4, 5)"),
        "error:  gx.GLProgram:setUniformLocationF32 has wrong number of arguments: 6, was expecting 2\n");
    // Three arguments are the right number, so this failure comes from converting them: 'x' is no
    // location.
    EXPECT_EQ(eval("program:setUniformLocationWith3iv('x', {}, 1)"),
              "error: Parse params error in the lua_gx_GLProgram_setUniformLocationWith3iv");
    EXPECT_EQ(eval("program:setUniformLocationWithMatrix2fv(0, {})"),
              "error: gx.GLProgram:setUniformLocationWithMatrix2fv has wrong number of arguments: 2, was "
              "expecting 3 \n");
    // 35666 is GL_FLOAT_VEC4, and size is 1 because the uniform is no array. An unknown name gives
    // one nil, while a name that is no string gives no value at all, which only select('#') can
    // tell apart.
    EXPECT_EQ(eval("local u = program:getUniform('u_tint')\n"
                   "return u.name, u.type, u.size, u.location >= 0, program:getUniform('none'), "
                   "select('#', program:getUniform({}))"),
              "u_tint 35666 1 true nil 0");
    EXPECT_EQ(eval("local a = program:getVertexAttrib('a_position'); return a.name, a.size, a.type, a.index"),
              "a_position 1 35666 0");
    EXPECT_EQ(eval("gx.GLProgram:create('a')"),
              "error: gx.GLProgram:create wrong number of arguments: 1, was expecting 2\n");
}

// Covers three bindings that share little but a texture and GL state: sampling parameters, the
// sprites of a batch, and attribute pointers.
TEST_F(LuaDrawingBindingsTest, TextureParametersDescendantsAndAttributePointers) {
    run("texture = gx.RenderTexture:create(8, 8):getSprite():getTexture()\n"
        "texture:setTexParameters(0x2600, 0x2601, 0x812F, 0x8370)");
    // The GL name is fetched by calling the script object's own getName, with a copy of the
    // texture as self.
    lua_getglobal(L, "texture");
    lua_getfield(L, -1, "getName");
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    const auto name = static_cast<GLuint>(lua_tonumber(L, -1));
    lua_settop(L, 0);
    // glGetTexParameteriv answers for the bound texture, so the script's one has to be bound
    // before the queries.
    gx::GL::bindTexture2D(name);
    GLint values[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &values[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &values[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &values[2]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &values[3]);
    // The four arguments are taken in the order min filter, mag filter, wrap S, wrap T. All four
    // values differ, so any swap would show.
    EXPECT_EQ(values[0], GL_NEAREST);
    EXPECT_EQ(values[1], GL_LINEAR);
    EXPECT_EQ(values[2], GL_CLAMP_TO_EDGE);
    EXPECT_EQ(values[3], GL_MIRRORED_REPEAT);
    EXPECT_EQ(
        eval("texture:setTexParameters(1, 2)"),
        "error: 'setTexParameters' function of Texture2D wrong number of arguments: 2, was expecting 4\n");

    // A batch without children has to give an empty table: '#' on nil would raise instead of
    // yielding the 0.
    EXPECT_EQ(eval("local batch = gx.SpriteBatchNode:createWithTexture(texture, 4)\n"
                   "for i = 1, 3 do batch:addChild(gx.Sprite:createWithTexture(texture)) end\n"
                   "local list = batch:getDescendants()\n"
                   "return #list, tolua.type(list[1]), #gx.SpriteBatchNode:createWithTexture(texture, "
                   "1):getDescendants()"),
              "3 gx.Sprite 0");

    // Without a bound array buffer the pointer would be an address: refused, nothing returned.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // 0x1406 is GL_FLOAT and the last argument, 64, is a byte offset into the bound buffer.
    // select('#') proves that nothing came back, not even nil.
    EXPECT_EQ(eval("local state = gx.GLProgramState:getOrCreateWithGLProgramName('ShaderPosition_uColor')\n"
                   "return select('#', state:setVertexAttribPointer('a_position', 2, 0x1406, false, 0, 64))"),
              "0");
    // The refusal raises no error in the script, so the log is the only place that tells of it.
    EXPECT_TRUE(logged(
        "gx.GLProgramState:setVertexAttribPointer: no array buffer is bound; 'a_position' left as it was"));
    // The buffer needs no data: setting a pointer only records the buffer and offset, and nothing
    // is drawn from it.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    EXPECT_EQ(eval("local state = gx.GLProgramState:getOrCreateWithGLProgramName('ShaderPosition_uColor')\n"
                   "return state:setVertexAttribPointer('a_position', 2, 0x1406, false, 0, 64) == state"),
              "true");
    // Leaves no array buffer bound, as the refused call above also needs.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

} // namespace gxtest
