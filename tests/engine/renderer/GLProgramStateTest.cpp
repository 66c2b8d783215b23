/*
 * Tests the state object that holds uniform, texture and attribute values for a GLProgram and
 * sends them to GL when applied. Values are set by name first and reach GL on apply or
 * applyAttributes, so the tests apply and then read back from GL or count the calls made. They
 * also cover shared and private states, programs built from shader files, and automatic bindings
 * passed to resolvers. Two small programs with different samplers serve most of the tests.
 */
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "GLTestSupport.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "support/GLCallCounter.h"
#include "support/TempFolder.h"

using gx::GLProgram;
using gx::GLProgramState;
using testsupport::GLCallCounter;

namespace {

// GX_MVPMatrix is used without being declared here, so GLProgram has to supply the declaration
// when it compiles the source. All three attributes feed the output, which keeps the linker from
// dropping any of them.
const char* const kVertex = "attribute vec4 a_position;\n"
                            "attribute vec4 a_color;\n"
                            "attribute vec2 a_texCoord;\n"
                            "varying vec4 v_color;\n"
                            "varying vec2 v_texCoord;\n"
                            "void main() { gl_Position = GX_MVPMatrix * a_position; v_color = a_color; "
                            "v_texCoord = a_texCoord; }\n";

// Three samplers, a colour and a float array.
const char* const kFragment = "varying vec4 v_color;\n"
                              "varying vec2 v_texCoord;\n"
                              "uniform sampler2D u_a;\n"
                              "uniform sampler2D u_b;\n"
                              "uniform sampler2D u_c;\n"
                              "uniform vec4 u_tint;\n"
                              "uniform float u_weights[2];\n"
                              "void main() {\n"
                              "  gl_FragColor = v_color * u_tint * (u_weights[0] + u_weights[1])\n"
                              "      + (texture2D(u_a, v_texCoord) + texture2D(u_b, v_texCoord)\n"
                              "      + texture2D(u_c, v_texCoord)) * 0.001;\n"
                              "}\n";

// The same without u_a and u_b.
const char* const kOtherFragment = "varying vec4 v_color;\n"
                                   "varying vec2 v_texCoord;\n"
                                   "uniform sampler2D u_c;\n"
                                   "uniform sampler2D u_d;\n"
                                   "void main() { gl_FragColor = v_color + (texture2D(u_c, v_texCoord)\n"
                                   "      + texture2D(u_d, v_texCoord)) * 0.001; }\n";

// A sampler uniform's value is the number of its texture unit. The start value of -1 is no valid
// unit, so a read that fails cannot pass for unit 0.
GLint samplerUnit(GLProgram* program, const char* name) {
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getUniformLocation(name), &unit);
    return unit;
}

// A binding can only be read for the active unit, so the unit is switched and then put back. Left
// switched, GL would no longer match what the engine last set, and later applies would work on the
// wrong unit.
GLint textureOnUnit(int unit) {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

// Writes down each request it gets and answers with a fixed result. The tests never register it by
// hand: constructing one is enough for a state to consult it.
class Resolver : public GLProgramState::AutoBindingResolver {
public:
    Resolver(std::vector<std::string>* calls, std::string name, bool handles)
        : _calls(calls), _name(std::move(name)), _handles(handles) {}
    bool resolveAutoBinding(GLProgramState*, gx::Node* node, const std::string& uniform,
                            const std::string& binding) override {
        // Produces entries such as "first:u_tint=NODE_TINT". A call made without a node would
        // carry the extra words and so fail the comparison.
        _calls->push_back(_name + ":" + uniform + "=" + binding + (node ? "" : " without node"));
        return _handles;
    }

private:
    // Borrowed, not owned. The vector has to outlive the resolver, so a test declares it first.
    std::vector<std::string>* _calls;
    std::string _name;
    bool _handles;
};

} // namespace

class GLProgramStateTest : public EngineGLTest {
protected:
    void SetUp() override {
        EngineGLTest::SetUp();
        // An ASSERT failing in the base SetUp only leaves that function. Without this check,
        // programs would be created on a context that was never set up.
        if (HasFatalFailure())
            return;
        program = GLProgram::createWithByteArrays(kVertex, kFragment);
        other = GLProgram::createWithByteArrays(kVertex, kOtherFragment);
        ASSERT_NE(program, nullptr);
        ASSERT_NE(other, nullptr);
        // A program that fails to link can still come back as an object, so the GL name is checked
        // as well as the pointer.
        ASSERT_NE(program->getProgram(), 0u);
        ASSERT_NE(other->getProgram(), 0u);
    }

    GLProgram* program = nullptr;
    GLProgram* other = nullptr;
    gx::Mat4 identity;
};

TEST_F(GLProgramStateTest, RepeatedUseAndUnchangedValuesSendNothing) {
    // Makes a different program current first, so that the first use below really has to switch.
    // Otherwise the count could be 0 instead of 1.
    other->use();
    GLCallCounter::reset();
    program->use();
    program->use();
    EXPECT_EQ(GLCallCounter::count("glUseProgram"), 1);

    GLProgramState* state = GLProgramState::create(program);
    const float weights[2] = {0.25f, 0.75f};
    state->setUniformVec4("u_tint", gx::Vec4{1.0f, 0.5f, 0.25f, 1.0f});
    state->setUniformFloatv("u_weights", 2, weights);
    // This apply sends everything once. The counter is reset only afterwards, so the next apply is
    // measured against values GL already has.
    state->apply(identity);

    GLCallCounter::reset();
    state->apply(identity);
    EXPECT_EQ(GLCallCounter::total(), 0) << GLCallCounter::describe();

    // One changed value costs one upload.
    state->setUniformVec4("u_tint", gx::Vec4{1.0f, 0.5f, 0.25f, 0.5f});
    state->apply(identity);
    EXPECT_EQ(GLCallCounter::total(), 1) << GLCallCounter::describe();
    EXPECT_EQ(GLCallCounter::count("glUniform4f"), 1);

    // Pointer values are read at every apply; unchanged floats still send nothing.
    GLCallCounter::reset();
    state->apply(identity);
    EXPECT_EQ(GLCallCounter::total(), 0) << GLCallCounter::describe();
}

TEST_F(GLProgramStateTest, TextureUnitsAreHandedOutPerSamplerName) {
    GLuint textures[4];
    glGenTextures(4, textures);
    GLProgramState* state = GLProgramState::create(program);

    // Units 0 to 3 belong to the built-in samplers.
    state->setUniformTexture("u_a", textures[0]);
    state->setUniformTexture("u_b", textures[1]);
    // Setting u_a again replaces its texture but keeps its unit. So unit 4 ends with textures[2]
    // and u_b keeps unit 5, instead of u_a moving on to unit 6.
    state->setUniformTexture("u_a", textures[2]);
    // The program has no such uniform. Setting it must not disturb the units or textures of the
    // samplers that do exist.
    state->setUniformTexture("u_missing", textures[3]);
    state->apply(identity);
    EXPECT_EQ(samplerUnit(program, "u_a"), 4);
    EXPECT_EQ(samplerUnit(program, "u_b"), 5);
    EXPECT_EQ(textureOnUnit(4), static_cast<GLint>(textures[2]));
    EXPECT_EQ(textureOnUnit(5), static_cast<GLint>(textures[1]));

    // Binding again what is bound sends nothing.
    GLCallCounter::reset();
    state->apply(identity);
    EXPECT_EQ(GLCallCounter::total(), 0) << GLCallCounter::describe();

    // After a program change a new name counts from unit 1; known names keep theirs.
    state->setGLProgram(other);
    state->setUniformTexture("u_c", textures[3]);
    state->setUniformTexture("u_d", textures[0]);
    state->apply(identity);
    EXPECT_EQ(samplerUnit(other, "u_c"), 1);
    EXPECT_EQ(samplerUnit(other, "u_d"), 2);
    EXPECT_EQ(textureOnUnit(1), static_cast<GLint>(textures[3]));

    // A new state for the first program starts its own count, so u_c gets unit 4 here although the
    // other state had given the same name unit 1.
    GLProgramState* copy = GLProgramState::create(program);
    copy->setUniformTexture("u_c", textures[3]);
    copy->apply(identity);
    EXPECT_EQ(samplerUnit(program, "u_c"), 4) << "units are per state";
    glDeleteTextures(4, textures);
}

TEST_F(GLProgramStateTest, SharedStatesPerProgramAndPrivateOnesOnRequest) {
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(program);
    ASSERT_NE(shared, nullptr);
    // Asking twice for the same program has to give the same object. Values set on a shared state
    // are therefore seen by everyone who asked for it, which is why create exists beside it.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), shared);
    EXPECT_EQ(shared->getReferenceCount(), 1u) << "the cache holds the only reference";
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);

    GLProgramState* first = GLProgramState::create(program);
    GLProgramState* second = GLProgramState::create(program);
    EXPECT_NE(first, second);
    EXPECT_NE(first, shared);
    EXPECT_EQ(first->getGLProgram(), program);

    // By name, through the program cache.
    GLProgram* ptc = gx::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    // The name is resolved to the cached program first, so asking by name and asking by program
    // must end at one shared state.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"),
              GLProgramState::getOrCreateWithGLProgram(ptc));
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);

    // A clone copies the values and bindings but no node.
    gx::Node* node = gx::Node::create();
    first->setUniformVec4("u_tint", gx::Vec4{0.0f, 1.0f, 0.0f, 1.0f});
    first->setUniformTexture("u_b", 7u);
    first->setNodeBinding(node);
    GLProgramState* clone = first->clone();
    EXPECT_EQ(clone->getNodeBinding(), nullptr);
    EXPECT_EQ(clone->getUniformCount(), first->getUniformCount());
    // The clone carries on from the copied units: u_b already has 4 from the original, so the new
    // name u_a gets 5. Had the clone started counting again, both samplers would share unit 4.
    clone->setUniformTexture("u_a", 8u);
    clone->apply(identity);
    EXPECT_EQ(samplerUnit(program, "u_b"), 4);
    EXPECT_EQ(samplerUnit(program, "u_a"), 5);
    // Filled with -1 so that a read which writes nothing cannot be taken for the expected green
    // value of 1.
    std::vector<float> tint(4, -1.0f);
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_tint"), tint.data());
    EXPECT_FLOAT_EQ(tint[1], 1.0f);
}

TEST_F(GLProgramStateTest, ProgramsFromShaderFilesAreBuiltOncePerKey) {
    testsupport::TempFolder folder("vostel-shaders");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything loads it.
    std::ofstream(folder / "tint.vsh") << kVertex;
    // TINT is not defined in the file. It has to come from the "TINT 2" argument, so the shader
    // compiles only if the defines are really put in.
    std::ofstream(folder / "tint.fsh") << "varying vec4 v_color;\n"
                                          "void main() { gl_FragColor = v_color * float(TINT); }\n";

    GLCallCounter::reset();
    GLProgramState* first =
        GLProgramState::getOrCreateWithShaders(folder / "tint.vsh", folder / "tint.fsh", "TINT 2");
    GLProgramState* second =
        GLProgramState::getOrCreateWithShaders(folder / "tint.vsh", folder / "tint.fsh", "TINT 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each call returns a state of its own, so one caller's values do not reach the other, while
    // the costly part, the linked program, is shared.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getGLProgram(), second->getGLProgram());
    EXPECT_EQ(GLCallCounter::count("glLinkProgram"), 1 + 36) << "the cache's own programs, then one";
    // The key is the vertex path, the fragment path and the defines, joined by plus signs. Since
    // the defines are part of it, the same two files with other defines make another program.
    EXPECT_EQ(gx::GLProgramCache::getInstance()->getGLProgram(folder / "tint.vsh" + "+" +
                                                              folder / "tint.fsh" + "+TINT 2"),
              first->getGLProgram());

    // Without the define the fragment shader does not compile: no state.
    EXPECT_EQ(GLProgramState::getOrCreateWithShaders(folder / "tint.vsh", folder / "tint.fsh", ""), nullptr);
}

TEST_F(GLProgramStateTest, ShadersThatDoNotLinkAreNotKept) {
    testsupport::TempFolder folder("vostel-shaders");
    // Both compile; the fragment shader reads a varying the vertex shader lacks.
    std::ofstream(folder / "glow.vsh") << "attribute vec4 a_position;\n"
                                          "void main() { gl_Position = a_position; }\n";
    std::ofstream(folder / "glow.fsh") << "varying vec4 v_glow;\n"
                                          "void main() { gl_FragColor = v_glow; }\n";
    // With no defines the key still ends in a plus sign. The same key is used before and after the
    // files are mended, so a failed program left under it would be found again.
    const std::string key = folder / "glow.vsh" + "+" + folder / "glow.fsh" + "+";
    EXPECT_EQ(GLProgramState::getOrCreateWithShaders(folder / "glow.vsh", folder / "glow.fsh", ""), nullptr);
    EXPECT_EQ(gx::GLProgramCache::getInstance()->getGLProgram(key), nullptr);

    // Writes over the same path, so only the file's content changes and not the key. The vertex
    // shader now provides the varying that the fragment shader reads.
    std::ofstream(folder / "glow.vsh") << "attribute vec4 a_position;\n"
                                          "varying vec4 v_glow;\n"
                                          "void main() { gl_Position = a_position; v_glow = a_position; }\n";
    GLProgramState* mended =
        GLProgramState::getOrCreateWithShaders(folder / "glow.vsh", folder / "glow.fsh", "");
    ASSERT_NE(mended, nullptr) << "built afresh once the files are mended";
    EXPECT_NE(mended->getGLProgram()->getProgram(), 0u);
    EXPECT_EQ(gx::GLProgramCache::getInstance()->getGLProgram(key), mended->getGLProgram());
}

TEST_F(GLProgramStateTest, AttributesAreEnabledOnlyWhenSet) {
    GLProgramState* state = GLProgramState::create(program);
    // Counts the attributes of the program itself, position, colour and texture coordinate, before
    // any of them has been given data.
    EXPECT_EQ(state->getVertexAttribCount(), 3u);

    GLCallCounter::reset();
    state->applyAttributes();
    EXPECT_EQ(GLCallCounter::total(), 0) << "no attribute set: the enables stay as they are";

    const GLfloat positions[8] = {};
    const GLubyte colors[16] = {};
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0, positions);
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, true, 0, colors);
    state->setVertexAttribPointer("a_unknown", 4, GL_FLOAT, false, 0, positions);
    // The flags hold one bit per attribute index: a_position gives 1 and a_color gives 2, together
    // 3. The unknown name adds nothing.
    EXPECT_EQ(state->getVertexAttribsFlags(), 3u);

    state->applyAttributes();
    // The first applyAttributes made no calls and the counter was not reset since, so both counts
    // come from the second one. a_texCoord was never set and is not enabled.
    EXPECT_EQ(GLCallCounter::count("glEnableVertexAttribArray"), 2);
    EXPECT_EQ(GLCallCounter::count("glVertexAttribPointer"), 2);
    GLint normalized = 0;
    // Index 1 is a_color, the attribute given with normalization on. Reading it back shows that
    // the flag reached GL together with the pointer.
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    EXPECT_EQ(normalized, GL_TRUE);
    // Switches the arrays off again, because their pointers refer to local data that ends with
    // this test.
    gx::GL::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, AutoBindingsGoToTheResolversInOrderOnceANodeIsBound) {
    // Declared ahead of the resolvers, which keep a pointer to it, so that it is destroyed after
    // them.
    std::vector<std::string> calls;
    GLProgramState* state = GLProgramState::create(program);
    state->setParameterAutoBinding("u_tint", "NODE_COLOR");
    EXPECT_TRUE(calls.empty()) << "no resolver yet";

    // They are asked in the order they are constructed. The first declines, the second accepts,
    // and so the third must never appear in the list.
    Resolver first(&calls, "first", false);
    Resolver second(&calls, "second", true);
    Resolver third(&calls, "third", true);
    state->setParameterAutoBinding("u_tint", "NODE_TINT");
    EXPECT_TRUE(calls.empty()) << "no node bound yet";

    gx::Node* node = gx::Node::create();
    // Binding the node is what sends the waiting request out. Only NODE_TINT arrives, because it
    // replaced the earlier NODE_COLOR given for the same uniform.
    state->setNodeBinding(node);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:u_tint=NODE_TINT", "second:u_tint=NODE_TINT"}));

    calls.clear();
    // With a node already bound, a new binding is resolved at once. The list holds only u_weights,
    // so u_tint was not resolved a second time.
    state->setParameterAutoBinding("u_weights", "WEIGHTS");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:u_weights=WEIGHTS", "second:u_weights=WEIGHTS"}));
}
