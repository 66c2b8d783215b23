/*
 * Checks how a program state holds the textures given to its sampler uniforms: the references it
 * takes and returns, the program it picks when a texture carries a separate alpha texture, and the
 * texture units it hands out. The tests make textures they own, pass them to a GLProgramState,
 * then compare reference counts, program pointers or sampler values read back from GL. Samplers
 * are read after apply(), and autoreleased objects let go of their textures once the current pool
 * is cleared.
 */
#include <string>

#include "GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

using gx::GLProgramState;
using gx::Texture2D;

namespace {

const char* const kVertex =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { gl_Position = GX_MVPMatrix * a_position; v_texCoord = a_texCoord; }\n";
const char* const kFragment = "varying vec2 v_texCoord;\n"
                              "uniform sampler2D u_a;\n"
                              "void main() { gl_FragColor = texture2D(u_a, v_texCoord); }\n";

// The caller owns the one reference that new gives and must release it. A failed upload is
// recorded by the EXPECT, but the texture is still returned.
Texture2D* texture2x2() {
    const unsigned char pixels[16] = {};
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithData(pixels, 16, gx::PixelFormat::RGBA8888, 2, 2, gx::Size(2, 2)));
    return texture;
}

// A sampler's integer value is the unit it reads from. If GL refuses the query, as for a name the
// program lacks, unit stays -1, which no test expects.
GLint samplerUnit(gx::GLProgram* program, const char* name) {
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getUniformLocation(name), &unit);
    return unit;
}

} // namespace

class GLProgramStateTextureTest : public EngineGLTest {};

TEST_F(GLProgramStateTextureTest, TextureValuesHoldTheirTextureObject) {
    gx::GLProgram* program = gx::GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    Texture2D* first = texture2x2();
    Texture2D* second = texture2x2();
    GLProgramState* state = GLProgramState::create(program);
    // The test's own reference, given back by release() near the end, so the state outlives a pool
    // clear until then.
    state->retain();

    state->setUniformTexture("u_a", first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    state->setUniformTexture("u_a", first);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "the same object is taken once";
    state->apply(gx::Mat4());
    EXPECT_EQ(samplerUnit(program, "u_a"), 4);

    // The count of 3 is the test, the state and the clone.
    GLProgramState* copy = state->clone();
    EXPECT_EQ(first->getReferenceCount(), 3u) << "a copied value holds its own reference";
    // Replacing the value moves the state's reference: first drops from 3 to 2 (test and clone),
    // second rises from 1 to 2.
    state->setUniformTexture("u_a", second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    state->setUniformTexture("u_a", second->getName());
    EXPECT_EQ(second->getReferenceCount(), 1u) << "a bare GL name holds no object";
    // The shader has no such uniform, so nothing is stored and no reference is taken.
    state->setUniformTexture("u_missing", second);
    EXPECT_EQ(second->getReferenceCount(), 1u);

    state->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the autoreleased clone let go";
    (void)copy;
    first->release();
    second->release();
}

TEST_F(GLProgramStateTextureTest, SeparateAlphaTexturesSwapToTheirPrograms) {
    Texture2D* colour = texture2x2();
    Texture2D* plain = texture2x2();
    Texture2D* alpha = texture2x2();
    colour->setAlphaTexture(alpha);
    // Gives up the test's own reference, so alpha now lives only through colour.
    alpha->release();
    gx::GLProgramCache* cache = gx::GLProgramCache::getInstance();
    struct Case {
        const char* name;
        const char* swapped;
    };
    // The last row has the same name twice: a program without a swap is kept even for a texture
    // with separate alpha.
    const Case cases[] = {
        {"ShaderPositionTextureColor", "#ShaderETC1ASPositionTextureColor"},
        {"ShaderPositionTextureColor_noMVP", "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionTexture", "ShaderPositionTexture"},
    };
    for (const Case& c : cases) {
        // Programs are compared by pointer, so the state must use the very object the cache holds
        // under that name.
        EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(c.name, colour)->getGLProgram(),
                  cache->getGLProgram(c.swapped))
            << c.name;
        EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(c.name, plain)->getGLProgram(),
                  cache->getGLProgram(c.name))
            << c.name;
        // A null texture must lead to the same state object as the call without one, not just an
        // equal state.
        EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(c.name, nullptr),
                  GLProgramState::getOrCreateWithGLProgramName(c.name));
    }
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("no such program", colour), nullptr);
    colour->release();
    plain->release();
}

// Units 4 to 15 are the ones a state hands out: the GL state cache keeps 16 bindings, so
// a sampler past them is refused rather than bound outside the cache.
TEST_F(GLProgramStateTextureTest, TextureUnitsPastTheCachedOnesAreRefused) {
    GLint imageUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &imageUnits);
    // 16 - 4 + 1 = 13 samplers, one more than the twelve units from 4 to 15.
    constexpr int kSamplers = gx::GL::MAX_TEXTURE_UNITS - 4 + 1;
    if (imageUnits < kSamplers)
        GTEST_SKIP() << "the driver has " << imageUnits << " texture units";
    std::string fragment = "varying vec2 v_texCoord;\n";
    // The constant lets the loop append terms with a leading plus. Adding every sampler to the
    // result keeps them active, as a linker may drop unused uniforms.
    std::string sum = "vec4(0.0)";
    for (int i = 0; i < kSamplers; ++i) {
        fragment += "uniform sampler2D u_t" + std::to_string(i) + ";\n";
        sum += " + texture2D(u_t" + std::to_string(i) + ", v_texCoord)";
    }
    fragment += "void main() { gl_FragColor = " + sum + "; }\n";
    gx::GLProgram* program = gx::GLProgram::createWithByteArrays(kVertex, fragment.c_str());
    ASSERT_NE(program, nullptr);
    Texture2D* texture = texture2x2();
    GLProgramState* state = GLProgramState::create(program);
    for (int i = 0; i < kSamplers; ++i)
        state->setUniformTexture("u_t" + std::to_string(i), texture);
    state->apply(gx::Mat4());
    // Stops one short: u_t0 to u_t11 get units 4 to 15 in the order they were set.
    for (int i = 0; i + 1 < kSamplers; ++i)
        EXPECT_EQ(samplerUnit(program, ("u_t" + std::to_string(i)).c_str()), 4 + i);
    // u_t12 still has the 0 that GL gives uniforms at link time.
    EXPECT_EQ(samplerUnit(program, ("u_t" + std::to_string(kSamplers - 1)).c_str()), 0) << "never set";
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    texture->release();
}
