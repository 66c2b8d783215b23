/*
 * Loads materials from files and checks the resulting techniques, passes, uniforms, samplers and
 * render states, partly on the objects and partly by asking GL after a pass is bound. Other tests
 * cover cloning, load errors and materials made around an existing program state. The fixture puts
 * GL into a known state and sends log output to a shared list, which lets tests assert both
 * silence and exact complaints. Tests that call GL directly also reset the engine's state cache,
 * since it cannot see those calls.
 */
#include <GLES2/gl2.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "RendererTestSupport.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/StateBlock.h"
#include "renderer/Technique.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using gx::Material;
using Block = gx::RenderState::StateBlock;

namespace {

// At file scope because keepLine is a free function and cannot reach the fixture. SetUp empties
// it, so lines from an earlier test do not count.
std::vector<std::string> g_logLines;

void keepLine(const char* line) {
    g_logLines.emplace_back(line);
}

} // namespace

// The materials of tests/data/materials, found through the search paths.
class MaterialTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->addSearchPath(std::string(VOSTEL_TEST_DATA) + "/materials", true);
        g_logLines.clear();
        gx::setLogConsoleSink(keepLine);
        // The state that the binding test expects to find again once a pass's changes are undone.
        // Blending on and depth writes off are the reverse of a new GL context, so falling back to
        // GL's own initial values would be noticed.
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    void TearDown() override {
        // The sink is removed first, so messages from the base TearDown are not collected.
        gx::setLogConsoleSink(nullptr);
        RendererGLTest::TearDown();
    }

    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }
    static bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
};

TEST_F(MaterialTest, AFileWithTwoTechniquesReadsIntoTechniquesPassesUniformsAndSamplers) {
    Material* crate = Material::createWithFilename("two-techniques.material");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->getName(), "crate");
    ASSERT_EQ(crate->getTechniqueCount(), 2u);
    gx::Technique* textured = crate->getTechnique();
    EXPECT_EQ(textured->getName(), "textured");
    ASSERT_EQ(textured->getPassCount(), 2u);

    // The first pass's uniforms and sampler, read back from GL.
    gx::Pass* base = textured->getPassByIndex(0);
    ASSERT_NE(base->getGLProgramState(), nullptr);
    gx::GLProgram* program = base->getGLProgramState()->getGLProgram();
    // The pass is bound before the read-backs, which ask GL for the values in the program rather
    // than the material for what it parsed.
    base->bind(gx::Mat4());
    GLfloat tint[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_tint"), tint);
    EXPECT_FLOAT_EQ(tint[1], 0.5f);
    EXPECT_FLOAT_EQ(tint[2], 0.25f);
    GLfloat strength = 0;
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_strength"), &strength);
    EXPECT_FLOAT_EQ(strength, 0.5f);
    // A sampler uniform holds a texture unit number. That unit is then made active, because the
    // binding and parameter queries below look only at the active one.
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getUniformLocation("u_diffuse"), &unit);
    glActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_NE(integer(GL_TEXTURE_BINDING_2D), 0);
    const struct {
        GLenum parameter;
        GLint value;
    } parameters[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                      {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}, // lower case in the file
                      {GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                      {GL_TEXTURE_MAG_FILTER, GL_NEAREST}};
    for (const auto& p : parameters) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, p.parameter, &value);
        // Hexadecimal matches the way GL headers list their constants: GL_TEXTURE_WRAP_S shows as
        // 2802.
        EXPECT_EQ(value, p.value) << std::hex << p.parameter;
    }
    // The unit was switched behind the engine's back, so it is set to 0 again and the cache is
    // dropped; otherwise later binds could rely on outdated values.
    glActiveTexture(GL_TEXTURE0);
    base->unbind();
    gx::GL::invalidateStateCache();

    // Defines make another program.
    gx::Pass* glow = textured->getPassByIndex(1);
    ASSERT_NE(glow->getGLProgramState(), nullptr);
    EXPECT_NE(glow->getGLProgramState()->getGLProgram(), program);

    // A technique's render state is the material's; a foreign block before the shader
    // leaves the pass without a program state.
    gx::Technique* flat = crate->getTechniqueByName("flat");
    ASSERT_NE(flat, nullptr);
    // The technique's own block stays empty, and the culling settings are found one level up, on
    // the material.
    EXPECT_EQ(flat->getStateBlock()->getBits(), 0);
    EXPECT_EQ(crate->getStateBlock()->getFrontFace(), static_cast<unsigned>(GL_CW));
    EXPECT_TRUE(crate->getStateBlock()->getCullFace());
    EXPECT_EQ(flat->getPassByIndex(0)->getGLProgramState(), nullptr);

    Material* plain = Material::createWithFilename("two-techniques.material#plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getName(), "plain");
    EXPECT_EQ(plain->getTechnique()->getPassByIndex(0)->getGLProgramState(), nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_logLines.empty()) << g_logLines.front();
}

// The material's block culls, its first pass writes depth and blends, its second turns
// blending off with "TRUE" and tests LEQUAL; the plain material sets nothing.
TEST_F(MaterialTest, BindingPassesOfTwoMaterialsLeavesOnlyWhatTheCurrentChainSets) {
    Material* crate = Material::createWithFilename("two-techniques.material");
    Material* plain = Material::createWithFilename("two-techniques.material#plain");
    ASSERT_TRUE(crate && plain);
    gx::Pass* base = crate->getTechnique()->getPassByIndex(0);
    gx::Pass* glow = crate->getTechnique()->getPassByIndex(1);
    gx::Pass* nothing = plain->getTechnique()->getPassByIndex(0);
    // The shared block whose bits tell which states are currently changed: set after the first
    // bind, clear again once the next chain has put them back.
    Block* recorded = Block::getDefault();

    // The results come from two levels of one chain: culling from the material, depth writes and
    // blending from the pass.
    base->bind(gx::Mat4());
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    // Masked to two states because the pass sets others too, such as the blend function.
    EXPECT_EQ(recorded->getBits() & (Block::CULL_FACE | Block::DEPTH_WRITE),
              Block::CULL_FACE | Block::DEPTH_WRITE);

    // Without an unbind in between, the next chain puts back what the last one changed.
    nothing->bind(gx::Mat4());
    EXPECT_FALSE(enabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(recorded->getBits() & (Block::CULL_FACE | Block::DEPTH_WRITE), 0);

    // Culling returns with the material's block, while the depth mask is not among the things this
    // pass turns on.
    glow->bind(gx::Mat4());
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    // Unbinding alone must restore everything, with no other pass bound afterwards: culling off,
    // blending on and the depth test back to LESS.
    glow->unbind();
    EXPECT_FALSE(enabled(GL_CULL_FACE));
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
}

TEST_F(MaterialTest, ACloneHasItsOwnTechniquesWithTheSameOneCurrentAndNoName) {
    Material* crate = Material::createWithFilename("two-techniques.material");
    ASSERT_NE(crate, nullptr);
    // Moves away from the technique that is current after loading, so a clone that merely started
    // with its default would be told apart from one that copied the choice.
    crate->setTechnique("flat");
    // An unknown name leaves the current technique as it was; the clone's technique checked below
    // would otherwise not be "flat".
    crate->setTechnique("no such technique");
    Material* copy = crate->clone();
    EXPECT_EQ(copy->getName(), "");
    ASSERT_EQ(copy->getTechniqueCount(), 2u);
    EXPECT_NE(copy->getTechnique(), crate->getTechnique());
    EXPECT_EQ(copy->getTechnique(), copy->getTechniqueByName("flat"));
    // Parents must point into the copy. A link to the original would make the copy's passes take
    // their render state from the wrong material.
    EXPECT_EQ(copy->getTechnique()->getParent(), copy);
    EXPECT_EQ(copy->getStateBlock()->getBits(), crate->getStateBlock()->getBits());
    EXPECT_NE(copy->getStateBlock(), crate->getStateBlock());

    gx::Pass* pass = crate->getTechniqueByName("textured")->getPassByIndex(0);
    gx::Pass* passCopy = copy->getTechniqueByName("textured")->getPassByIndex(0);
    EXPECT_EQ(passCopy->getParent(), copy->getTechniqueByName("textured"));
    // Separate program states keep uniform changes on one material away from the other, while the
    // compiled program itself is shared.
    EXPECT_NE(passCopy->getGLProgramState(), pass->getGLProgramState());
    EXPECT_EQ(passCopy->getGLProgramState()->getGLProgram(), pass->getGLProgramState()->getGLProgram());
    // The hashes must agree although the two program states are different objects.
    EXPECT_EQ(passCopy->getHash(), pass->getHash());
}

// Whatever cannot make a whole material gives none and one log line naming the file
// and, for text the reader would misread, the line.
TEST_F(MaterialTest, AFileThatCannotBeReadGivesNoMaterialAndOneLogLine) {
    testsupport::TempFolder folder;
    const struct {
        const char* name;
        const char* text;
        const char* logged;
    } cases[] = {
        {"unclosed.material", "material m\n{\n  technique t\n  {\n", "line 3: block is not closed"},
        {"stray.material", "material m\n{\n}\n}\nmaterial n\n{\n}\n", "line 4: '}' closes no block"},
        {"novalue.material", "material m\n{\n  renderState\n  {\n    cullFace =\n  }\n}\n", "line 5: a line"},
        {"empty.material", "// nothing but a comment\n", "holds no material block"},
        {"shaders.material",
         "material m\n{\n technique t\n {\n  pass p\n  {\n   shader\n   {\n"
         "    vertexShader = missing.vert\n    fragmentShader = missing.frag\n   }\n  }\n }\n}\n",
         "do not build"},
        {"selected.material#absent", "material m\n{\n}\n", "has no block \"absent\""},
        {"nowhere.material", nullptr, "cannot be read"},
    };
    for (const auto& c : cases) {
        std::string path = folder / c.name;
        if (c.text) {
            // Only the part before '#' is the file's name: "selected.material#absent" is written
            // as "selected.material". Without a '#', find gives npos and the whole path is kept.
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before loading.
            std::ofstream(path.substr(0, path.find('#'))) << c.text;
        }
        // Emptied for each case, so the count below cannot include an earlier file's message.
        g_logLines.clear();
        EXPECT_EQ(Material::createWithFilename(path), nullptr) << c.name;
        // A shader that does not link is also reported by its program, before.
        const long lines = std::count_if(g_logLines.begin(), g_logLines.end(), [](const std::string& line) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            return line.rfind("Material:", 0) == 0;
        });
        ASSERT_EQ(lines, 1) << c.name;
        // The material's message comes after any from the shader program, so it is the last one.
        // The assertion above guarantees that the list is not empty.
        const std::string& line = g_logLines.back();
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;
        // The selector is cut off here as well, since the message is only required to name the
        // file.
        EXPECT_NE(line.find(std::string(c.name).substr(0, std::string(c.name).find('#'))), std::string::npos)
            << line;
    }
}

TEST_F(MaterialTest, AMaterialAroundOneProgramStateHasOnePass) {
    gx::GLProgramState* state = gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
    Material* material = Material::createWithGLStateProgram(state);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getTechniqueCount(), 1u);
    ASSERT_EQ(material->getTechnique()->getPassCount(), 1u);
    // The given state is used as it is, not cloned, so the pointers must be equal.
    EXPECT_EQ(material->getTechnique()->getPassByIndex(0)->getGLProgramState(), state);
    // Without a program state there is no material, rather than one with an empty pass.
    EXPECT_EQ(Material::createWithGLStateProgram(nullptr), nullptr);
}

TEST_F(MaterialTest, APassWithoutAProgramDrawsWithItsTargetNodesProgramState) {
    Material* plain = Material::createWithFilename("two-techniques.material#plain");
    ASSERT_NE(plain, nullptr);
    gx::Pass* pass = plain->getTechnique()->getPassByIndex(0);
    ASSERT_EQ(pass->getGLProgramState(), nullptr);
    gx::Node* node = gx::Node::create();
    // This state belongs to the base fixture. The pass has none of its own and can reach it only
    // through the material's target node.
    node->setGLProgramState(state);
    plain->setTarget(node);

    // With no program in use and the cache dropped, the check below passes only if bind itself
    // selects the node's program; a leftover from earlier drawing cannot satisfy it.
    glUseProgram(0);
    gx::GL::invalidateStateCache();
    pass->bind(gx::Mat4());
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(state->getGLProgram()->getProgram()));
    pass->unbind();
    gx::GL::invalidateStateCache();
}
