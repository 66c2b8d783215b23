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

Texture2D* texture2x2() {
    const unsigned char pixels[16] = {};
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithData(pixels, 16, gx::PixelFormat::RGBA8888, 2, 2, gx::Size(2, 2)));
    return texture;
}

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
    state->retain();

    state->setUniformTexture("u_a", first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    state->setUniformTexture("u_a", first);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "the same object is taken once";
    state->apply(gx::Mat4());
    EXPECT_EQ(samplerUnit(program, "u_a"), 4);

    GLProgramState* copy = state->clone();
    EXPECT_EQ(first->getReferenceCount(), 3u) << "a copied value holds its own reference";
    state->setUniformTexture("u_a", second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    state->setUniformTexture("u_a", second->getName());
    EXPECT_EQ(second->getReferenceCount(), 1u) << "a bare GL name holds no object";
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
    alpha->release();
    gx::GLProgramCache* cache = gx::GLProgramCache::getInstance();
    struct Case {
        const char* name;
        const char* swapped;
    };
    const Case cases[] = {
        {"ShaderPositionTextureColor", "#ShaderETC1ASPositionTextureColor"},
        {"ShaderPositionTextureColor_noMVP", "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionTexture", "ShaderPositionTexture"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(c.name, colour)->getGLProgram(),
                  cache->getGLProgram(c.swapped))
            << c.name;
        EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(c.name, plain)->getGLProgram(),
                  cache->getGLProgram(c.name))
            << c.name;
        EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(c.name, nullptr),
                  GLProgramState::getOrCreateWithGLProgramName(c.name));
    }
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("no such program", colour), nullptr);
    colour->release();
    plain->release();
}
