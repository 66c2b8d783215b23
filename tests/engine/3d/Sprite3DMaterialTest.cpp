/*
 * Checks how 3D sprite materials come about: built-in ones chosen by kind and skinning, ones read
 * from a material file, and ones wrapped round a given program state. The tests compare programs,
 * passes and render states by pointer or value, which tells a shared program from a separate
 * clone. Log lines are gathered through a console sink, so a test can ask whether a refusal was
 * reported. The fixture puts its temporary folder and the shader data on the search path before a
 * test names a material, and empties both material caches before the base fixture is torn down.
 */
#include "3d/Sprite3DMaterial.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/renderer/RendererTestSupport.h"
#include "io/FileUtils.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Pass.h"
#include "renderer/StateBlock.h"
#include "renderer/Technique.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using gx::Sprite3DMaterial;
using Type = Sprite3DMaterial::MaterialType;

namespace {

// At file level because the sink is a plain function with no context argument and must reach it.
std::vector<std::string> g_logLines;

void keepLine(const char* line) {
    g_logLines.emplace_back(line);
}

// Null for a null material and for one without a technique. Tests assert the material or the pass
// first wherever a null would be dereferenced.
gx::Pass* firstPass(gx::Material* material) {
    gx::Technique* technique = material ? material->getTechnique() : nullptr;
    return technique ? technique->getPassByIndex(0) : nullptr;
}

// One technique of one pass over the tint shaders of tests/data/materials.
const char* const lampMaterial = "material lamp\n{\n technique lit\n {\n  pass base\n  {\n"
                                 "   shader\n   {\n    vertexShader = tint.vert\n"
                                 "    fragmentShader = tint.frag\n   }\n  }\n }\n}\n";

} // namespace

class Sprite3DMaterialTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Both folders are needed: the tests write lamp.material into the temporary one, while the
        // tint shaders it names lie in the data folder.
        gx::FileUtils::getInstance()->addSearchPath(folder.path(), true);
        gx::FileUtils::getInstance()->addSearchPath(std::string(VOSTEL_TEST_DATA) + "/materials");
        g_logLines.clear();
        gx::setLogConsoleSink(keepLine);
    }
    void TearDown() override {
        // The sink goes first, so lines logged while the fixture is torn down are not collected.
        gx::setLogConsoleSink(nullptr);
        // Without this a lamp.material read by one test could answer the next test's request.
        Sprite3DMaterial::releaseCachedMaterial();
        Sprite3DMaterial::releaseBuiltInMaterial();
        RendererGLTest::TearDown();
    }

    // Replaces the file's whole text. The temporary stream closes at the end of the statement, so
    // the next line can already read the file.
    void write(const std::string& name, const char* text) {
        std::ofstream(folder.path() + "/" + name) << text;
    }

    // Looks for a substring in the lines gathered since the last clear, so clear the log first
    // when an earlier line could match too.
    bool logged(const std::string& part) const {
        for (const std::string& line : g_logLines) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    testsupport::TempFolder folder{"sprite3dmaterial"};
};

// Kinds without a skinned program answer the plain one; kinds without a built-in answer null.
TEST_F(Sprite3DMaterialTest, KindAndSkinnedChooseTheBuiltInProgram) {
    struct Case {
        // An int rather than the enum, so that values such as -1 can be tried through the cast
        // below.
        int kind;
        bool skinned;
        const char* programKey; // null: no material
        // Checked only where a program key is given; rows with a null key skip past it.
        Type type;
    };
    const Case cases[] = {
        {0, false, "Shader3DPositionTexture", Type::PLAIN_TEXTURE},
        {0, true, "Shader3DSkinPositionTexture", Type::PLAIN_TEXTURE},
        {1, false, "Shader3DPosition", Type::PLAIN_COLOR},
        {1, true, "Shader3DPosition", Type::PLAIN_COLOR},
        {2, false, nullptr, Type::PER_VERTEX_LIGHT},
        {3, false, "Shader3DPositionNormalTexture", Type::LIT_TEXTURE},
        {3, true, "Shader3DSkinPositionNormalTexture", Type::LIT_TEXTURE},
        {4, true, "Shader3DPositionNormal", Type::LIT_COLOR},
        {5, false, "Shader3DPositionBumpedNormalTexture", Type::LIT_NORMAL_MAP},
        {5, true, "Shader3DSkinPositionBumpedNormalTexture", Type::LIT_NORMAL_MAP},
        {6, false, nullptr, Type::USER},
        {-1, false, nullptr, Type::USER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.skinned ? " skinned" : ""));
        // Several rows expect the same message. Without the clear, the line logged for kind 2
        // would also satisfy the check for kind 6.
        g_logLines.clear();
        Sprite3DMaterial* material =
            Sprite3DMaterial::createBuiltInMaterial(static_cast<Type>(c.kind), c.skinned);
        if (!c.programKey) {
            EXPECT_EQ(material, nullptr);
            EXPECT_TRUE(logged("no built-in material of kind"));
            continue;
        }
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getMaterialType(), c.type);
        gx::Pass* pass = firstPass(material);
        ASSERT_NE(pass, nullptr);
        // The program is shared through the cache, so pointers are compared: kind 1 must give the
        // very same program with and without skinning.
        EXPECT_EQ(pass->getGLProgramState()->getGLProgram(),
                  gx::GLProgramCache::getInstance()->getGLProgram(c.programKey));
    }
    // Each answer is a fresh copy with its own program state.
    Sprite3DMaterial* first = Sprite3DMaterial::createBuiltInMaterial(Type::LIT_COLOR, false);
    Sprite3DMaterial* second = Sprite3DMaterial::createBuiltInMaterial(Type::LIT_COLOR, false);
    EXPECT_NE(first, second);
    EXPECT_NE(firstPass(first)->getGLProgramState(), firstPass(second)->getGLProgramState());
}

// The file is read once per full path; callers get clones they may change freely.
TEST_F(Sprite3DMaterialTest, FileMaterialsAreReadOnceAndAnsweredAsIndependentClones) {
    write("lamp.material", lampMaterial);
    Sprite3DMaterial* first = Sprite3DMaterial::createWithFilename("lamp.material");
    ASSERT_NE(first, nullptr);
    Sprite3DMaterial* second = Sprite3DMaterial::createWithFilename("lamp.material");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getMaterialType(), Type::USER);
    EXPECT_EQ(second->getMaterialType(), Type::USER);
    ASSERT_EQ(first->getTechniqueCount(), second->getTechniqueCount());
    EXPECT_EQ(first->getTechnique()->getName(), "lit");
    EXPECT_EQ(second->getTechnique()->getName(), "lit");
    EXPECT_EQ(firstPass(first)->getGLProgramState()->getGLProgram(),
              firstPass(second)->getGLProgramState()->getGLProgram());
    // A clone's parent links must lead to its own technique and material, not back to the cached
    // original.
    EXPECT_EQ(firstPass(first)->getParent(), first->getTechnique());
    EXPECT_EQ(first->getTechnique()->getParent(), first);

    // Changing a clone's pass leaves the cached material as it was.
    gx::RenderState::StateBlock* changed = firstPass(first)->getStateBlock();
    // The defaults are read and then flipped, so the check holds whatever they are: if blend
    // starts false, the first clone turns true and the third must still answer false.
    const bool blend = changed->getBlend();
    const bool depthWrite = changed->getDepthWrite();
    changed->setBlend(!blend);
    changed->setDepthWrite(!depthWrite);
    Sprite3DMaterial* third = Sprite3DMaterial::createWithFilename("lamp.material");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(firstPass(third)->getStateBlock()->getBlend(), blend);
    EXPECT_EQ(firstPass(third)->getStateBlock()->getDepthWrite(), depthWrite);
    EXPECT_NE(firstPass(third)->getGLProgramState(), firstPass(first)->getGLProgramState());

    // A broken file now: the cache still answers, until it is released.
    write("lamp.material", "material lamp\n{\n");
    // The text now lacks its closing brace and would be refused if read, as the null after the
    // release shows. A material here can only come from the cache.
    EXPECT_NE(Sprite3DMaterial::createWithFilename("lamp.material"), nullptr);
    Sprite3DMaterial::releaseCachedMaterial();
    g_logLines.clear();
    EXPECT_EQ(Sprite3DMaterial::createWithFilename("lamp.material"), nullptr);
    EXPECT_TRUE(logged("lamp.material"));
    // The failed read is not remembered: once the file is whole again the next request succeeds,
    // with no release in between.
    write("lamp.material", lampMaterial);
    EXPECT_NE(Sprite3DMaterial::createWithFilename("lamp.material"), nullptr);
}

// A restart (as the program's end and a soft restart do) empties the cache: the next game
// reads its material files afresh, and nothing of the old program states stays held.
TEST_F(Sprite3DMaterialTest, ARestartEmptiesTheFileCache) {
    write("lamp.material", lampMaterial);
    ASSERT_NE(Sprite3DMaterial::createWithFilename("lamp.material"), nullptr);
    write("lamp.material", "material lamp\n{\n");
    director->restart();
    // The restart is requested above; this turn of the main loop comes before the cache is looked
    // at again.
    director->mainLoop(0.02f);
    // The file layer went with the restart, its search paths too.
    gx::FileUtils::getInstance()->addSearchPath(folder.path(), true);
    // With the search paths back, the null below comes from the broken text and not from a file
    // that could not be found.
    gx::FileUtils::getInstance()->addSearchPath(std::string(VOSTEL_TEST_DATA) + "/materials");
    EXPECT_EQ(Sprite3DMaterial::createWithFilename("lamp.material"), nullptr) << "read again, broken now";
    write("lamp.material", lampMaterial);
    EXPECT_NE(Sprite3DMaterial::createWithFilename("lamp.material"), nullptr);
}

TEST_F(Sprite3DMaterialTest, MissingFileAndMissingProgramStateGiveNull) {
    EXPECT_EQ(Sprite3DMaterial::createWithFilename("absent.material"), nullptr);
    EXPECT_TRUE(logged("absent.material"));
    EXPECT_EQ(Sprite3DMaterial::createWithGLStateProgram(nullptr), nullptr);
    Sprite3DMaterial* user = Sprite3DMaterial::createWithGLStateProgram(state);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getMaterialType(), Type::USER);
    // The material holds the given state itself, while its clone below has to carry a new one.
    EXPECT_EQ(firstPass(user)->getGLProgramState(), state);
    Sprite3DMaterial* copy = user->clone();
    EXPECT_EQ(copy->getMaterialType(), Type::USER);
    EXPECT_NE(firstPass(copy)->getGLProgramState(), state);
}
