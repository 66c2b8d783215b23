/*
 * Checks the Lua "gl" functions against a real GL context: their argument errors, their results
 * and what they do with sizes and pointers. One test is driven by the binding table and tries
 * wrong arguments on every row; the others run scripts and then ask GL, the call counter or the
 * log what happened. eval gives a script's results joined by spaces, or its message after "error:
 * ". The tests share GL state with the engine's cache, so several of them unbind or switch off
 * what they used.
 */
#include "GLScriptingTestSupport.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <GLES2/gl2.h>

#include "TestPaths.h"
#include "support/GLCallCounter.h"

namespace gxtest {
namespace {

// One row of tools/bindings/gl.table.
struct GLRow {
    // The name without its "gl." prefix, which the test adds when it builds a call.
    std::string script;
    std::string function;
    // One kind for each argument a script passes, in order; empty for a function that takes none.
    std::vector<std::string> arguments;
    std::string result;
    // The function name quoted in the error text, which can differ from the script name:
    // _createBuffer reports glGenBuffers.
    std::string error;
};

// Reads rows of five columns separated by blanks. A file that can't be opened gives an empty list
// rather than an error, so the caller has to check the number of rows.
std::vector<GLRow> readGLTable() {
    std::ifstream in(std::string(VOSTEL_SOURCE_DIR) + "/tools/bindings/gl.table");
    std::vector<GLRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        GLRow row;
        std::string arguments;
        // Blank lines and pure comments yield fewer than five words and are passed over.
        if (!(words >> row.script >> row.function >> arguments >> row.result >> row.error))
            continue;
        std::istringstream kinds(arguments);
        // A lone "-" stands for no arguments. "=1" is left out because a script passes nothing for
        // it: "bool,=1,string" gives the two kinds bool and string.
        for (std::string kind; arguments != "-" && std::getline(kinds, kind, ',');)
            if (kind != "=1")
                row.arguments.push_back(kind);
        rows.push_back(row);
    }
    return rows;
}

// A script value that passes the kind test, and one that fails it.
std::string goodValue(const std::string& kind) {
    // rfind(prefix, 0) == 0 tests for a beginning, so kinds with something after "table", "floats"
    // or "ints" match as well. Whatever isn't named here is taken to be a number.
    if (kind == "bool")
        return "false";
    if (kind == "string")
        return "'x'";
    if (kind.rfind("table", 0) == 0 || kind.rfind("floats", 0) == 0 || kind.rfind("ints", 0) == 0)
        return "{}";
    return "0";
}

// The wrong value for a string is a boolean, since Lua's own string test also accepts numbers.
// Every kind that is neither a string nor a table gets a table. A new kind in the table file must
// fit both functions.
std::string badValue(const std::string& kind) {
    if (kind == "string" || kind.rfind("table", 0) == 0 || kind.rfind("floats", 0) == 0 ||
        kind.rfind("ints", 0) == 0)
        return "true";
    return "{}";
}

// The single attribute is what the tests look up: index 0 finds a_position, and index 9 is out of
// range.
const char* const kVertexShader = R"(
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";

// Every uniform flows into the colour, as a linker may drop unused ones and their locations would
// then be -1. Reading u_array[2] keeps the array active up to its last element.
const char* const kFragmentShader = R"(
precision mediump float;
uniform vec4 u_values;
uniform vec2 u_array[3];
uniform int u_count;
uniform mat3 u_m3;
uniform mat4 u_m4;
void main() {
    gl_FragColor = u_values + vec4(u_array[2], u_array[0]) + vec4(float(u_count)) + vec4(u_m3[1], 0.0) + u_m4[3];
}
)";

class LuaGLBindingsTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this test
        // the lines below could use a Lua state that was never set up.
        if (HasFatalFailure())
            return;
        // Passing the sources as globals spares quoting them inside Lua code, and lets a test
        // compare them with what GL returns.
        lua_pushstring(L, kVertexShader);
        lua_setglobal(L, "vertexSource");
        lua_pushstring(L, kFragmentShader);
        lua_setglobal(L, "fragmentSource");
    }

    // Builds the program of the two shaders with the script functions; "program" holds it.
    void linkProgram() {
        // The attribute location is bound before linking because it takes effect only at the next
        // link. The program is left in use, which the uniform calls of the tests depend on.
        // program, vs and fs are globals so that later scripts can reach them; shader is local to
        // this chunk.
        run(R"(
            local function shader(kind, source)
                local s = gl._createShader(kind)
                gl._shaderSource(s, source)
                gl._compileShader(s)
                assert(gl._getShaderParameter(s, 0x8B81) == 1, gl._getShaderInfoLog(s))
                return s
            end
            program = gl._createProgram()
            vs = shader(0x8B31, vertexSource)
            fs = shader(0x8B30, fragmentSource)
            gl._attachShader(program, vs)
            gl._attachShader(program, fs)
            gl._bindAttribLocation(program, 0, "a_position")
            gl._linkProgram(program)
            assert(gl._getProgramParameter(program, 0x8B82) == 1, gl._getProgramInfoLog(program))
            gl._useProgram(program)
        )");
    }
};

} // namespace

// Every kind test of every function raises the function's text from the table, and so
// does one argument too many; nothing is called then.
TEST_F(LuaGLBindingsTest, EveryKindTestRaisesTheTextOfTheTable) {
    const std::vector<GLRow> rows = readGLTable();
    // Without this check an unreadable or cut table would leave the loop with little or nothing to
    // test, and the test would still pass. The number has to follow the table when rows are added
    // or removed.
    ASSERT_EQ(rows.size(), 128u);
    testsupport::GLCallCounter::reset();
    for (const GLRow& row : rows) {
        std::vector<std::string> good;
        for (const std::string& kind : row.arguments)
            good.push_back(goodValue(kind));
        std::vector<std::vector<std::string>> calls;
        // The call ends at the wrong value, with good values before it, so argument i is the first
        // that can fail. For the kinds bool and string the calls take ({}), (false, true) and,
        // from the step below, (false, 'x', 0).
        for (size_t i = 0; i < row.arguments.size(); ++i) {
            // An optional table may also be absent, so only a wrong value fails it.
            std::vector<std::string> values(good.begin(), good.begin() + static_cast<long>(i));
            values.push_back(badValue(row.arguments[i]));
            calls.push_back(values);
        }
        std::vector<std::string> extra = good;
        extra.push_back("0");
        calls.push_back(extra);
        for (const auto& values : calls) {
            std::string call = "gl." + row.script + "(";
            for (size_t i = 0; i < values.size(); ++i)
                call += (i ? ", " : "") + values[i];
            call += ")";
            const std::string text = eval(call);
            // Only the start of the text is compared, up to "argument #", so this loop doesn't
            // check which argument is named. The next test compares whole messages.
            EXPECT_EQ(text.rfind("error: error in function '" + row.error + "'.\n     argument #", 0), 0u)
                << call << " -> " << text;
        }
    }
    // The counter was reset before the loop, so a total of 0 shows that the arguments are tested
    // before GL is touched.
    EXPECT_EQ(testsupport::GLCallCounter::total(), 0) << testsupport::GLCallCounter::describe();
}

TEST_F(LuaGLBindingsTest, ArgumentErrorsNameTheGLFunction) {
    // "[no object]" marks a place where no argument belongs, and in the next case one where an
    // argument is lacking.
    EXPECT_EQ(eval("return gl._createBuffer(1)"),
              "error: error in function 'glGenBuffers'.\n     argument #1 is 'number'; '[no object]' "
              "expected.\ngl._createBuffer argument 1 expected no more arguments, got number");
    EXPECT_EQ(eval("return gl._createFramebuffer()"),
              "error: error in function 'glGenFramebuffers'.\n     argument #1 is '[no object]'; 'number' "
              "expected.\ngl._createFramebuffer argument 1 expected number, got nothing");
    // The two matrix functions want different kinds for the same flag: uniformMatrix4fv a boolean,
    // uniformMatrix3fv a number. Each is given here what the other accepts.
    EXPECT_EQ(eval("gl.uniformMatrix4fv(0, 1, 16, {})"),
              "error: error in function 'glUniformMatrix4fv'.\n     argument #2 is 'number'; 'boolean' "
              "expected.\ngl.uniformMatrix4fv argument 2 expected boolean, got number ([string "
              "\"gl.uniformMatrix4fv(0, 1, 16, {})\"]:1)");
    EXPECT_EQ(eval("gl.uniformMatrix3fv(0, false, 9, {})"),
              "error: error in function 'glUniformMatrix3fv'.\n     argument #2 is 'boolean'; 'number' "
              "expected.\ngl.uniformMatrix3fv argument 2 expected number, got boolean ([string "
              "\"gl.uniformMatrix3fv(0, false, 9, {})\"]:1)");
    EXPECT_EQ(eval("return gl.getSupportedExtensions(1)")
                  .rfind("error: error in function 'glGetSupportedExtensions'", 0),
              0u);
    EXPECT_EQ(eval("return gl.glEnableVertexAttribs()")
                  .rfind("error: error in function 'glEnableVertexAttribs'", 0),
              0u);
}

TEST_F(LuaGLBindingsTest, ObjectsStringsAndResults) {
    // The buffer is bound before isBuffer, since a generated name becomes a buffer object only
    // when first bound.
    EXPECT_EQ(eval("local b = gl._createBuffer(); gl._bindBuffer(0x8892, b)\n"
                   "local yes = gl.isBuffer(b); gl._deleteBuffer(b)\n"
                   "return yes, gl.isBuffer(b), type(gl._createTexture()), gl._createFramebuffer(0) > 0, "
                   "gl._createRenderbuffer(0) > 0"),
              "true false number true true");
    // A texture deleted by a script is not kept as bound by the engine's cache.
    run("t = gl._createTexture()");
    lua_getglobal(L, "t");
    const auto texture = static_cast<GLuint>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    gx::GL::bindTexture2D(texture);
    run("gl._deleteTexture(t)");
    // GL may hand out the deleted name again. If the cache still held that name as bound, the bind
    // below would be skipped and the replacement would never reach GL.
    const GLuint replacement = makeTexture(reinterpret_cast<const GLubyte*>("\xff\xff\xff\xff"), 1);
    gx::GL::bindTexture2D(replacement);
    GLint bound = 0;
    // The binding is read from GL itself, as the engine's cache is the very thing under test.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), replacement);
    glDeleteTextures(1, &replacement);

    linkProgram();
    // The expected text begins with a space because the first result, the shader's log, is empty.
    EXPECT_EQ(eval("return gl._getShaderInfoLog(vs), gl._getProgramInfoLog(program) == '', "
                   "gl._getShaderSource(vs) == vertexSource, #gl._getAttachedShaders(program)"),
              " true true 2");
    // The results are the size, the type and the name; 35664 is GL's type value for the vec2 of
    // the shader.
    EXPECT_EQ(eval("return gl._getActiveAttrib(program, 0)"), "1 35664 a_position");
    EXPECT_EQ(eval("return gl._getActiveAttrib(program, 9)"), "-1 -1 ");
    // Clears the error left by the index that was out of range, so that gl.getError() below
    // reports only on the two location queries. An unknown uniform gives -1 without an error.
    glGetError();
    EXPECT_EQ(
        eval("return gl._getAttribLocation(program, 'a_position'), gl._getUniformLocation(program, 'none'), "
             "gl.getError()"),
        "0 -1 0");
    // The extension list holds names, none empty and none with a separator.
    EXPECT_EQ(eval("local n, bad = 0, 0\n"
                   "for _, name in ipairs(gl.getSupportedExtensions()) do\n"
                   "  n = n + 1; if name == '' or name:find('[ ,]') then bad = bad + 1 end end\n"
                   "return n > 0, bad"),
              "true 0");
}

TEST_F(LuaGLBindingsTest, UniformArraysAndGetUniform) {
    linkProgram();
    // A missing element reads 0.
    run("gl.uniform4fv(gl._getUniformLocation(program, 'u_values'), 1, 4, {1, 2, 3})");
    EXPECT_EQ(
        eval(
            "return table.concat(gl._getUniform(program, gl._getUniformLocation(program, 'u_values')), ',')"),
        "1,2,3,0");
    // Array elements are found by their own locations; integers give their first value.
    run("gl.uniform2fv(gl._getUniformLocation(program, 'u_array'), 3, 6, {1, 2, 3, 4, 5, 6})\n"
        "gl.uniform1i(gl._getUniformLocation(program, 'u_count'), 7)\n"
        "gl.uniformMatrix3fv(gl._getUniformLocation(program, 'u_m3'), 0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9})");
    // The six numbers fill three vec2 elements, so u_array[2] holds 5 and 6. A single integer also
    // comes back in a table, hence the [1], and a mat3 gives nine values.
    EXPECT_EQ(eval("local t = gl._getUniform(program, gl._getUniformLocation(program, 'u_array[2]'))\n"
                   "return table.concat(t, ','), gl._getUniform(program, gl._getUniformLocation(program, "
                   "'u_count'))[1], "
                   "#gl._getUniform(program, gl._getUniformLocation(program, 'u_m3'))"),
              "5,6 7 9");
    // A count beyond the values given sends zeros, never what lies past them.
    run("gl.uniform2fv(gl._getUniformLocation(program, 'u_array'), 3, 2, {8, 9})");
    // The count asks for three vec2, which is six numbers, but only 8 and 9 are given. They go to
    // element 0, and element 1 changes from the earlier 3 and 4 to zeros.
    EXPECT_EQ(eval("return table.concat(gl._getUniform(program, gl._getUniformLocation(program, "
                   "'u_array[1]')), ',')"),
              "0,0");
    run("gl.uniformMatrix4fv(gl._getUniformLocation(program, 'u_m4'), false, 2, {5, 6})");
    // A mat4 needs 16 numbers whatever length the script names, so 5 and 6 are followed by 14
    // zeros.
    EXPECT_EQ(eval("local t = gl._getUniform(program, gl._getUniformLocation(program, 'u_m4'))\n"
                   "return #t, t[1], t[2], t[16]"),
              "16 5 6 0");
    // 99 belongs to no uniform of the program. This is found only by asking about the program, yet
    // the error has the same form as those for wrong kinds.
    EXPECT_EQ(eval("gl._getUniform(program, 99)"),
              "error: error in function 'glGetUniformfv'.\n     argument #2 is 'number'; 'uniform location' "
              "expected.\ngl._getUniform argument 2 expected uniform location, got number ([string "
              "\"gl._getUniform(program, 99)\"]:1)");
    // A negative length calls nothing.
    testsupport::GLCallCounter::reset();
    run("gl.uniform4fv(0, 1, -1, {})");
    EXPECT_EQ(testsupport::GLCallCounter::count("glUniform4fv"), 0);
}

TEST_F(LuaGLBindingsTest, BufferDataBlendColourAndStateCache) {
    run("b = gl._createBuffer(); gl._bindBuffer(0x8892, b); gl.bufferData(0x8892, 3, {1, 2, 3}, 0x88E4)");
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Three script numbers take 12 bytes, four for each value.
    EXPECT_EQ(size, 12);
    run("gl.bufferSubData(0x8892, 1, 1, {9})");
    EXPECT_EQ(eval("return gl.getError()"), "0");
    run("gl._bindBuffer(0x8892, 0); gl._deleteBuffer(b)");

    run("gl.blendColor(0.5, 0.5, 0.5, 1)");
    GLfloat colour[4] = {};
    glGetFloatv(GL_BLEND_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.5f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);

    // The argument is a bit mask: 5 is binary 101, so attributes 0 and 2 are enabled and 1 is not.
    run("gl.glEnableVertexAttribs(5)");
    GLint enabled[3] = {};
    for (int i = 0; i < 3; ++i)
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[i]);
    EXPECT_EQ(enabled[0], 1);
    EXPECT_EQ(enabled[1], 0);
    EXPECT_EQ(enabled[2], 1);
    // A mask of 0 switches the attributes off again, so that later draws don't read from them.
    gx::GL::enableVertexAttribs(0);
}

TEST_F(LuaGLBindingsTest, DrawElementsIndexWidths) {
    linkProgram();
    // Eight floats make four corners of two coordinates each, so the indices 0 to 3 used below all
    // lie within the buffer.
    run("vb = gl._createBuffer(); gl._bindBuffer(0x8892, vb)\n"
        "gl.bufferData(0x8892, 8, {-1, -1, 1, -1, 1, 1, -1, 1}, 0x88E4)\n"
        "gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)");
    testsupport::GLCallCounter::reset();
    // The three calls differ in the type value, one for each index width. All of them have to
    // reach GL, and the error check shows that it accepted them.
    run("gl.drawElements(4, 6, 0x1403, 6, {0, 1, 2, 0, 2, 3})");
    run("gl.drawElements(4, 3, 0x1401, 3, {0, 1, 2})");
    run("gl.drawElements(4, 3, 0x1405, 3, {0, 1, 2})");
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 3);
    EXPECT_EQ(eval("return gl.getError()"), "0");

    // An unknown type draws nothing and raises nothing; more indices than given neither.
    testsupport::GLCallCounter::reset();
    // An empty result means both no value and no error text.
    EXPECT_EQ(eval("gl.drawElements(4, 3, 0x1406, 3, {0, 1, 2})"), "");
    run("gl.drawElements(4, 600, 0x1403, 3, {0, 1, 2})");
    EXPECT_TRUE(logged("gl.drawElements: count 600 is more than the 3 indices given; nothing drawn"));
    // Size 0 draws from the bound element buffer, and nothing without one.
    run("gl.drawElements(4, 3, 0x1403, 0)");
    EXPECT_TRUE(
        logged("gl.drawElements: no element array buffer is bound and no indices were given; nothing drawn"));
    // Counts from the last reset, so it covers the unknown type, the count of 600 and the draw
    // without a buffer together.
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 0);
    // The script creates and binds the buffer, but the indices are uploaded from C++:
    // gl.bufferData stores four bytes for each number, while this draw reads 16-bit indices.
    run("eb = gl._createBuffer(); gl._bindBuffer(0x8893, eb); gl.bufferData(0x8893, 0, {}, 0x88E4)");
    GLushort indices[3] = {0, 1, 2};
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    run("gl.drawElements(4, 3, 0x1403, 0)");
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 1);
    EXPECT_EQ(eval("return gl.getError()"), "0");
    run("gl._bindBuffer(0x8893, 0); gl._bindBuffer(0x8892, 0); gl.disableVertexAttribArray(0)");
}

// Sizes GL touches are computed, whatever the script says: these run clean under the
// address sanitizer.
TEST_F(LuaGLBindingsTest, SizesAndPointersGLTouchesAreChecked) {
    // Fills the target with green, so each pixel reads 0, 255, 0, 255. The five bytes asked for
    // below are one whole pixel and the first byte of the next, while GL writes 4 x 4 x 4 = 64
    // bytes.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL writes a whole 4 x 4 image; the script sees the 5 bytes it asked for.
    EXPECT_EQ(
        eval("local t = gl.readPixels(0, 0, 4, 4, 0x1908, 0x1401, 5)\nreturn #t, t[1], t[2], t[4], t[5]"),
        "5 0 255 255 0");
    // A length of 0 gives an empty table, but a negative one gives no result at all, which
    // select('#') tells apart from nil.
    EXPECT_EQ(eval("return #gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, 0), "
                   "select('#', gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, -1))"),
              "0 0");

    // A 4 x 4 image from one value: the rest is zeros, uploaded from a buffer as large as GL reads.
    run("tex = gl._createTexture(); gl._bindTexture(0x0DE1, tex)\n"
        "gl._texImage2D(0x0DE1, 0, 0x1908, 4, 4, 0, 0x1908, 0x1401, 1, {200})\n"
        "gl.texParameteri(0x0DE1, 0x2801, 0x2600); gl.texParameteri(0x0DE1, 0x2800, 0x2600)");
    EXPECT_EQ(eval("return gl.getError()"), "0");
    // The function returns the values it took: three of the four given, as the length says. GL
    // reads 2 x 2 x 4 = 16 bytes for this image, so the upload needs more than those three.
    EXPECT_EQ(eval("local t = gl._texSubImage2D(0x0DE1, 0, 0, 0, 2, 2, 0x1908, 0x1401, 3, {1, 2, 3, 4})\n"
                   "return #t, t[1], t[3], #gl._texSubImage2D(0x0DE1, 0, 0, 0, 1, 1, 0x1908, 0x1401, 0)"),
              "3 1 3 0");
    EXPECT_EQ(eval("return gl.getError()"), "0");
    // Compressed data is bytes, zero-filled up to the image size.
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // ETC1 is an optional extension, so these steps run only where the context offers it. One 4 x
    // 4 block takes 8 bytes; three are given and the other five are zeros.
    if (extensions.find("GL_OES_compressed_ETC1_RGB8_texture") != std::string::npos) {
        run("gl.compressedTexImage2D(0x0DE1, 0, 0x8D64, 4, 4, 0, 8, 3, {255, 128, 7})");
        EXPECT_EQ(eval("return gl.getError()"), "0");
        // The format takes no sub-images; GL refuses after reading nothing past the 8 bytes.
        run("gl.compressedTexSubImage2D(0x0DE1, 0, 0, 0, 4, 4, 0x8D64, 8, 1, {1})");
        // Takes away the error of the refused sub-image call, so it isn't left for a later check.
        glGetError();
    }
    run("gl._bindTexture(0x0DE1, 0); gl._deleteTexture(tex)");

    // With no array buffer bound the offset would be an address: refused.
    gx::GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Static, because the attribute goes on pointing here after the test has returned.
    static const GLfloat client[2] = {0, 0};
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, client);
    run("gl.vertexAttribPointer(3, 2, 0x1406, false, 0, 4096)");
    EXPECT_TRUE(logged("gl.vertexAttribPointer: no array buffer is bound; attribute 3 left as it was"));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(3, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // The attribute still has the pointer set from C++, so the refused call didn't put 4096 in its
    // place.
    EXPECT_EQ(pointer, client);
}

} // namespace gxtest
