/*
 * Runs GLProgram against a real GL ES context, from define text and compile or link failures to
 * uniform uploads and drawn pixels. A typical test builds a program from small inline shaders,
 * makes it current, sets uniforms through it and asks GL or the surface what arrived. Some tests
 * change GL directly, behind the program's uniform cache, so that a skipped upload can be told
 * from a repeated one. Built-in uniforms are taken from the Director, so its matrices are loaded
 * before setUniformsForBuiltins().
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "GLTestSupport.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"

using gx::GLProgram;

namespace {

// The a_texCoord term is there to keep that attribute active, so that its location can be queried;
// the factor 0.001 keeps it from showing in the drawn colour.
const char* const kColorVertex =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec4 v_color;\n"
    "void main() { gl_Position = a_position; v_color = a_color + vec4(a_texCoord, 0.0, 0.0) * 0.001; }\n";

const char* const kColorFragment =
    "varying vec4 v_color;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_weights[2];\n"
    "uniform vec4 u_lights[3];\n"
    "void main() {\n"
    "  gl_FragColor = v_color * u_color + (u_weights[0] + u_weights[1]) * u_lights[2] * 0.001\n"
    "      + texture2D(GX_Texture1, vec2(0.0)) * 0.001;\n"
    "}\n";

// Reads the built-in or user uniform of the given name back from GL.
std::vector<float> uniformValues(GLProgram* program, const char* name, int count) {
    // count must cover what GL writes for the type, 4 floats for a vec4 or 16 for a mat4, or the
    // read runs past the vector. The -1 fill shows when GL wrote nothing.
    std::vector<float> values(static_cast<size_t>(count), -1.0f);
    glGetUniformfv(program->getProgram(), program->getUniformLocation(name), values.data());
    return values;
}

// The EXPECT does not stop the test, so callers assert on the pointer again before using it. The
// program is autoreleased and goes when the fixture clears the pool.
GLProgram* colorProgram() {
    GLProgram* program = GLProgram::createWithByteArrays(kColorVertex, kColorFragment);
    EXPECT_NE(program, nullptr);
    return program;
}

} // namespace

// The text is split at semicolons, and the pieces that hold something become #define lines after
// one leading newline. So "A;B 2" gives two lines, a trailing semicolon adds none, and ";;" leaves
// just the newline.
TEST(GLProgramDefines, BecomeDefineLines) {
    const struct {
        const char* defines;
        const char* lines;
    } cases[] = {
        {"", ""},
        {"A", "\n#define A\n"},
        {"A;", "\n#define A\n"},
        {";;", "\n"},
        {"A;B 2", "\n#define A\n#define B 2\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLProgram::convertDefines(c.defines), c.lines) << c.defines;
}

using GLProgramTest = GLSurfaceTest;

TEST_F(GLProgramTest, LinksWithFixedAttributesAndReadsBackUniforms) {
    GLProgram* program = colorProgram();
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getProgram(), 0u);

    // Locations go by attribute name, not by the linker's choice, so vertex setup can use the
    // VERTEX_ATTRIB constants without asking the program.
    EXPECT_EQ(program->getAttribLocation("a_position"), 0);
    EXPECT_EQ(program->getAttribLocation("a_color"), 1);
    EXPECT_EQ(program->getAttribLocation("a_texCoord"), 2);
    ASSERT_NE(program->getVertexAttrib("a_color"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(program->getVertexAttrib("a_color")->type, static_cast<unsigned>(GL_FLOAT_VEC4));

    // Array uniforms are stored under the bare name; built-ins are not user uniforms.
    ASSERT_NE(program->getUniform("u_lights"), nullptr);
    // The shader reads u_lights[2], the highest index, so the full size of 3 stays active.
    EXPECT_EQ(program->getUniform("u_lights")->size, 3);
    EXPECT_EQ(program->getUniform("u_lights[0]"), nullptr);
    ASSERT_NE(program->getUniform("u_color"), nullptr);
    EXPECT_EQ(program->getUniform("u_color")->location, program->getUniformLocation("u_color"));
    EXPECT_EQ(program->getUniform("GX_Texture1"), nullptr);

    // Only used built-ins are active; the sampler points at its own unit.
    EXPECT_NE(program->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER1), -1);
    // The colour shaders never use the matrix, so the linker leaves it out.
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER1),
                   &unit);
    // The test uploads nothing itself: the sampler's unit is set while the program is created.
    EXPECT_EQ(unit, 1);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Creating a program leaves it current, since glUniform calls write to the current program.
    EXPECT_EQ(current, static_cast<GLint>(program->getProgram()));

    // Linked: the shaders are gone.
    unsigned long address = 0;
    int name = -1, vertex = -1, fragment = -1;
    // The result is 4 only if the text matches up to the last number, so this also pins the format
    // of the description.
    ASSERT_EQ(std::sscanf(program->getDescription().c_str(),
                          "<GLProgram = %lX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                          &address, &name, &vertex, &fragment),
              4);
    EXPECT_EQ(address, reinterpret_cast<unsigned long>(program));
    EXPECT_EQ(name, static_cast<int>(program->getProgram()));
    EXPECT_EQ(vertex, 0);
    EXPECT_EQ(fragment, 0);
}

TEST_F(GLProgramTest, BrokenShaderIsRefusedWithTheCompilerLog) {
    // Only the vertex shader is broken, through an undeclared name; the fragment shader is the one
    // that compiles elsewhere.
    EXPECT_EQ(GLProgram::createWithByteArrays("void main() { gl_Position = nope; }", kColorFragment),
              nullptr);

    // Built by hand because the factory returns null on failure, which would leave no object to
    // ask for the logs.
    GLProgram* program = new GLProgram();
    // GLSL ES does not convert an int to a vec4, so this fails to compile.
    EXPECT_FALSE(program->initWithByteArrays(kColorVertex, "void main() { gl_FragColor = 1; }"));
    EXPECT_NE(program->getFragmentShaderLog().find("error"), std::string::npos)
        << program->getFragmentShaderLog();
    EXPECT_EQ(program->getVertexShaderLog().find("error"), std::string::npos);
    program->release();

    // Defines reach the source: without them the shader does not compile.
    const char* guarded = "void main() { gl_FragColor = vec4(VALUE); }";
    EXPECT_EQ(GLProgram::createWithByteArrays(kColorVertex, guarded), nullptr);
    // "VALUE 1.0" becomes the line "#define VALUE 1.0", which gives the guarded name its value.
    EXPECT_NE(GLProgram::createWithByteArrays(kColorVertex, guarded, "VALUE 1.0"), nullptr);
}

TEST_F(GLProgramTest, FailedLinkKeepsTheShadersAndDropsTheProgram) {
    // The fragment shader reads a varying the vertex shader never declares.
    const char* fragment = "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }";
    // Both shaders compile on their own; the mismatch shows only when they are linked.
    GLProgram* program =
        GLProgram::createWithByteArrays("void main() { gl_Position = vec4(0.0); }", fragment);
    ASSERT_NE(program, nullptr) << "a link failure still yields the program";
    EXPECT_EQ(program->getProgram(), 0u);
    // The shaders are deleted after a successful link, so a nonzero name here means the failed one
    // kept them.
    EXPECT_EQ(program->getDescription().find("VertexShader = 0"), std::string::npos);

    // The same pair step by step: compiling succeeds and link() alone reports the failure, which
    // the factory does not pass on.
    GLProgram* again = new GLProgram();
    ASSERT_TRUE(again->initWithByteArrays("void main() { gl_Position = vec4(0.0); }", fragment));
    EXPECT_FALSE(again->link());
    EXPECT_EQ(again->getProgram(), 0u);
    again->release();
}

TEST_F(GLProgramTest, UniformCacheSkipsUnchangedUploads) {
    GLProgram* program = colorProgram();
    ASSERT_NE(program, nullptr);
    program->use();
    const int color = program->getUniformLocation("u_color");

    // The first upload reaches GL and fills the cache for this location.
    program->setUniformLocationWith4f(color, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(uniformValues(program, "u_color", 4)[2], 0.3f);
    // Changed behind the cache: an equal upload is skipped, a different one is made.
    glUniform4f(color, 0.0f, 0.0f, 0.0f, 0.0f);
    program->setUniformLocationWith4f(color, 0.1f, 0.2f, 0.3f, 0.4f);
    // Still the 0 written directly, which proves that the equal upload never reached GL.
    EXPECT_FLOAT_EQ(uniformValues(program, "u_color", 4)[2], 0.0f);
    // One changed component, 0.3 to 0.5, is enough to send the whole vector again.
    program->setUniformLocationWith4f(color, 0.1f, 0.2f, 0.5f, 0.4f);
    EXPECT_FLOAT_EQ(uniformValues(program, "u_color", 4)[2], 0.5f);

    // A longer upload than the one cached is made without comparing.
    const int weights = program->getUniformLocation("u_weights");
    const float one[] = {5.0f};
    const float two[] = {5.0f, 6.0f};
    program->setUniformLocationWith1fv(weights, one, 1);
    glUniform1f(weights, 0.0f);
    // The first float equals the cached 5, but the cache holds one float and this upload has two.
    // Weight 0, zeroed directly above, must therefore come back as 5.
    program->setUniformLocationWith1fv(weights, two, 2);
    EXPECT_FLOAT_EQ(uniformValues(program, "u_weights", 1)[0], 5.0f);
    EXPECT_FLOAT_EQ(uniformValues(program, "u_weights[1]", 1)[0], 6.0f);

    // A missing uniform is a no-op.
    program->setUniformLocationWith4f(-1, 1.0f, 1.0f, 1.0f, 1.0f);
    // GL keeps an error until it is asked for, so this also covers the calls made earlier in the
    // test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // After a reset (lost context) the cache is empty again and the program is gone.
    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
}

TEST_F(GLProgramTest, DrawsAQuadInTheAttributeColours) {
    GLProgram* program = colorProgram();
    ASSERT_NE(program, nullptr);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // The left half of the target, red fading to nothing on no corner: one solid colour.
    const GLfloat positions[] = {-1.0f, -1.0f, 0.0f, -1.0f, -1.0f, 1.0f, 0.0f, 1.0f};
    // Passed as normalized bytes, so 255 arrives in the shader as 1.0 and 128 as about 0.5.
    const GLubyte colors[] = {255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255};
    program->use();
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
    // One and zero make the output replace the clear colour instead of mixing with it.
    gx::GL::blendFunc(GL_ONE, GL_ZERO);
    // a_texCoord stays disabled, so the shader reads its constant value and not an array.
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION | gx::GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer object bound, GL keeps the address and reads the array at the draw call. Both
    // arrays must stay in scope until the second draw below.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gx::GL::enableVertexAttribs(0);

    host::Pixels pixels;
    ASSERT_TRUE(surface->readPixels(pixels));
    // x from -1 to 0 covers columns 0 to 31 of the 64, so 5 and 30 are inside the quad and 40 and
    // 60 show the blue clear colour.
    EXPECT_TRUE(pixelIs(pixels, 5, 5, 255, 128, 0));
    EXPECT_TRUE(pixelIs(pixels, 30, 40, 255, 128, 0));
    EXPECT_TRUE(pixelIs(pixels, 40, 5, 0, 0, 255));
    EXPECT_TRUE(pixelIs(pixels, 60, 40, 0, 0, 255));

    // Half the colour through the user uniform.
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 0.5f, 0.5f, 0.5f, 1.0f);
    // Only the enable bits were cleared after the first draw; the attribute pointers are still set
    // and are used again.
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION | gx::GL::VERTEX_ATTRIB_FLAG_COLOR);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gx::GL::enableVertexAttribs(0);
    ASSERT_TRUE(surface->readPixels(pixels));
    // 255 halves to 127.5 and 128 to 64; the tolerance of pixelIs absorbs the rounding.
    EXPECT_TRUE(pixelIs(pixels, 5, 5, 128, 64, 0));
}

// Built-in uniforms come from the Director's matrices and frame clock.
class GLProgramBuiltins : public GLSurfaceTest {
protected:
    void SetUp() override {
        // The base makes the context current and resets the state cache, so it has to run first.
        GLSurfaceTest::SetUp();
        director = gx::Director::getInstance();
    }
    void TearDown() override {
        // The base releases the autoreleased programs while the context is still alive; the
        // Director ends after that.
        GLSurfaceTest::TearDown();
        destroyDirector();
    }
    // Borrowed from getInstance(): the test must not release it, as destroyDirector() ends it.
    gx::Director* director = nullptr;
};

TEST_F(GLProgramBuiltins, WritesMatricesTimeAndMovesTheQuad) {
    // Reads the matrices and the cosine so that they stay active and can be read back. Their sum
    // is scaled to a few thousandths, which stays within the tolerance of the pixel checks.
    const char* vertex =
        "attribute vec4 a_position;\n"
        "varying vec4 v_extra;\n"
        "void main() {\n"
        "  gl_Position = GX_MVPMatrix * a_position;\n"
        "  v_extra = (GX_PMatrix * GX_MVMatrix * vec4(GX_NormalMatrix[0], 1.0) + GX_CosTime) * 0.001;\n"
        "}\n";
    const char* fragment =
        "varying vec4 v_extra; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + v_extra; }";
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getProgram(), 0u);

    gx::Mat4 projection;
    gx::Mat4::createScale(0.5f, 0.5f, 1.0f, &projection);
    gx::Mat4 modelView;
    gx::Mat4::createTranslation(1.0f, 0.0f, 0.0f, &modelView);
    director->loadMatrix(gx::Director::MatrixStackType::PROJECTION, projection);
    director->loadMatrix(gx::Director::MatrixStackType::MODELVIEW, modelView);
    director->setAnimationInterval(0.5f);

    // Uniform uploads go to the current program, so use() comes before the built-ins are written.
    program->use();
    program->setUniformsForBuiltins();
    std::vector<float> mvp = uniformValues(program, "GX_MVPMatrix", 16);
    EXPECT_FLOAT_EQ(mvp[0], 0.5f);
    // The scale applies to the translation: 0.5 * 1 = 0.5. Multiplied the other way round, this
    // element would be 1.
    EXPECT_FLOAT_EQ(mvp[12], 0.5f) << "projection times model-view, column-major";
    EXPECT_FLOAT_EQ(uniformValues(program, "GX_MVMatrix", 16)[12], 1.0f);
    EXPECT_FLOAT_EQ(uniformValues(program, "GX_PMatrix", 16)[5], 0.5f);
    // The normal matrix drops the translation.
    std::vector<float> normal = uniformValues(program, "GX_NormalMatrix", 9);
    // The model-view only translates, so its 3x3 part is the identity; 0 and 8 are the ends of the
    // diagonal.
    EXPECT_FLOAT_EQ(normal[0], 1.0f);
    EXPECT_FLOAT_EQ(normal[8], 1.0f);
    // Only cosine is used; with no frames drawn t is 0.
    EXPECT_FLOAT_EQ(uniformValues(program, "GX_CosTime", 4)[3], 1.0f);

    // The unit quad, moved right by one and halved: the right half of the target in x,
    // the middle half in y.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // After the matrices x runs from 0 to 1 and y from -0.5 to 0.5, which is columns 32 to 63 and
    // rows 12 to 35 of the 64x48 target.
    const GLfloat positions[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    gx::GL::blendFunc(GL_ONE, GL_ZERO);
    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gx::GL::enableVertexAttribs(0);

    host::Pixels pixels;
    ASSERT_TRUE(surface->readPixels(pixels));
    // The black points lie to the left of the quad, then above and below it; the green ones are
    // inside, with row 14 just under the top edge.
    EXPECT_TRUE(pixelIs(pixels, 24, 24, 0, 0, 0));
    EXPECT_TRUE(pixelIs(pixels, 40, 24, 0, 255, 0));
    EXPECT_TRUE(pixelIs(pixels, 60, 14, 0, 255, 0));
    EXPECT_TRUE(pixelIs(pixels, 48, 5, 0, 0, 0));
    EXPECT_TRUE(pixelIs(pixels, 48, 42, 0, 0, 0));
}

TEST_F(GLProgramBuiltins, InvalidateStateCacheResetsTheMatrixStacks) {
    gx::Mat4 moved;
    gx::Mat4::createTranslation(3.0f, 0.0f, 0.0f, &moved);
    director->loadMatrix(gx::Director::MatrixStackType::MODELVIEW, moved);
    // Invalidation reaches beyond GL state: the Director's stacks are reset too, so matrices
    // loaded before this call have to be loaded again.
    gx::GL::invalidateStateCache();
    // m[12] is the x translation, 3 before the call and 0 in an identity matrix.
    EXPECT_FLOAT_EQ(director->getMatrix(gx::Director::MatrixStackType::MODELVIEW).m[12], 0.0f);
}
