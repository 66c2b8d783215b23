#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "GLTestSupport.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "support/GoldenImage.h"

using gx::GLProgramState;

namespace {

// 2 x 2 RGBA texels, top row first: opaque red, half-transparent green, opaque blue,
// faint white.
const GLubyte kColors[16] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 64};
// Alpha for the colour texture in the red channel of a second texture.
const GLubyte kSeparateAlpha[16] = {255, 0, 0, 255, 128, 0, 0, 255, 64, 0, 0, 255, 0, 0, 0, 255};
// A label glyph: font alpha in alpha, outline alpha in red. Glyph and outline, outline
// only, nothing, half of both.
const GLubyte kGlyph[16] = {255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 128};

GLuint texture2x2(const GLubyte* texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    gx::GL::bindTexture2D(name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

} // namespace

// The built-in formulas drawn into 128 x 128 cells of one strip: positions in pixels from
// the top-left, through a projection that maps them onto the target.
class ShaderPixelTest : public EngineGLTest {
protected:
    void SetUp() override {
        EngineGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::Mat4 projection;
        gx::Mat4::createOrthographicOffCenter(0.0f, 960.0f, 640.0f, 0.0f, -1.0f, 1.0f, &projection);
        director->loadMatrix(gx::Director::MatrixStackType::PROJECTION, projection);
        director->loadMatrix(gx::Director::MatrixStackType::MODELVIEW, gx::Mat4());
        gx::GL::blendFunc(GL_ONE, GL_ZERO);
    }

    // The cell's quad with texture coordinates (0, 0) at its top-left and one vertex colour.
    void drawCell(GLProgramState* state, int cell, const GLubyte color[4]) {
        const float x0 = 128.0f * static_cast<float>(cell);
        const float x1 = x0 + 128.0f;
        positions = {x0, 0.0f, x1, 0.0f, x0, 128.0f, x1, 128.0f};
        const float coordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        std::copy(coordinates, coordinates + 8, texCoords.begin());
        for (int v = 0; v < 4; ++v)
            std::copy(color, color + 4, colors.begin() + 4 * v);
        state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0, positions.data());
        state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, 0, texCoords.data());
        state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, true, 0, colors.data());
        state->apply(gx::Mat4());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Whether the pixel at the centre of the texel (column, row) of a cell has this colour.
    ::testing::AssertionResult texelIs(const host::Pixels& frame, int cell, int column, int row,
                                       std::array<int, 4> rgba) {
        const std::uint8_t* p = frame.at(128 * cell + 32 + 64 * column, 32 + 64 * row);
        for (int c = 0; c < 4; ++c) {
            if (std::abs(p[c] - rgba[c]) > 2)
                return ::testing::AssertionFailure()
                       << "cell " << cell << " texel " << column << "," << row << " is " << int(p[0]) << " "
                       << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
        }
        return ::testing::AssertionSuccess();
    }

    std::array<float, 8> positions{};
    std::array<float, 8> texCoords{};
    std::array<GLubyte, 16> colors{};
};

TEST_F(ShaderPixelTest, GreyEtcAlphaGradientAndLabelOutline) {
    const GLuint colorTexture = texture2x2(kColors);
    const GLuint alphaTexture = texture2x2(kSeparateAlpha);
    const GLuint glyphTexture = texture2x2(kGlyph);
    const GLubyte white[4] = {255, 255, 255, 255};
    const GLubyte halfRed[4] = {128, 255, 255, 255};

    // Cell 0: grey from the luminance weights 0.2126, 0.7152, 0.0722, alpha kept.
    gx::GL::bindTexture2DN(0, colorTexture);
    drawCell(GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale"), 0, white);

    // Cell 1: colour from the first texture, alpha from the red of the second.
    gx::GL::bindTexture2DN(1, alphaTexture);
    drawCell(GLProgramState::getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureColor_noMVP"), 1,
             white);

    // Cell 2: start colour out to a quarter of the radius, a blend to the end colour at
    // the radius, nothing beyond.
    GLProgramState* gradient = GLProgramState::getOrCreateWithGLProgramName("ShaderLayerRadialGradient");
    gradient->setUniformVec4("u_startColor", gx::Vec4{1.0f, 0.0f, 0.0f, 1.0f});
    gradient->setUniformVec4("u_endColor", gx::Vec4{0.0f, 0.0f, 1.0f, 1.0f});
    gradient->setUniformVec2("u_center", gx::Vec2{320.0f, 64.0f});
    gradient->setUniformFloat("u_radius", 60.0f);
    gradient->setUniformFloat("u_expand", 0.25f);
    drawCell(gradient, 2, white);

    // Cells 3 to 5: the text, outline and shadow passes of one glyph, with a vertex
    // colour that only the text pass takes (the others take its alpha).
    gx::GL::bindTexture2DN(0, glyphTexture);
    GLProgramState* outline = GLProgramState::getOrCreateWithGLProgramName("ShaderLabelOutline");
    outline->setUniformVec4("u_textColor", gx::Vec4{1.0f, 1.0f, 0.0f, 1.0f});
    outline->setUniformVec4("u_effectColor", gx::Vec4{0.0f, 0.0f, 1.0f, 1.0f});
    for (int pass = 0; pass < 3; ++pass) {
        outline->setUniformInt("u_effectType", pass);
        drawCell(outline, 3 + pass, halfRed);
    }
    gx::GL::enableVertexAttribs(0);

    const host::Pixels frame = readPixels();
    ASSERT_EQ(frame.width, testsupport::GLContext::kWidth);

    EXPECT_TRUE(texelIs(frame, 0, 0, 0, {54, 54, 54, 255}));
    EXPECT_TRUE(texelIs(frame, 0, 1, 0, {182, 182, 182, 128}));
    EXPECT_TRUE(texelIs(frame, 0, 0, 1, {18, 18, 18, 255}));
    EXPECT_TRUE(texelIs(frame, 0, 1, 1, {255, 255, 255, 64}));

    EXPECT_TRUE(texelIs(frame, 1, 0, 0, {255, 0, 0, 255}));
    EXPECT_TRUE(texelIs(frame, 1, 1, 0, {0, 255, 0, 128}));
    EXPECT_TRUE(texelIs(frame, 1, 0, 1, {0, 0, 255, 64}));
    EXPECT_TRUE(texelIs(frame, 1, 1, 1, {255, 255, 255, 0}));

    const std::uint8_t* centre = frame.at(320, 64);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 0);
    // Halfway between a quarter of the radius and the radius: an even blend.
    const std::uint8_t* blend = frame.at(320 + 38, 64);
    EXPECT_NEAR(blend[0], 128, 6);
    EXPECT_NEAR(blend[2], 128, 6);
    EXPECT_EQ(frame.at(256 + 2, 2)[3], 0) << "beyond the radius";

    EXPECT_TRUE(texelIs(frame, 3, 0, 0, {128, 255, 0, 255}));
    EXPECT_TRUE(texelIs(frame, 3, 1, 0, {128, 255, 0, 0}));
    EXPECT_TRUE(texelIs(frame, 4, 0, 0, {0, 0, 255, 0}));
    EXPECT_TRUE(texelIs(frame, 4, 1, 0, {0, 0, 255, 255}));
    EXPECT_TRUE(texelIs(frame, 4, 1, 1, {0, 0, 255, 64}));
    EXPECT_TRUE(texelIs(frame, 5, 0, 0, {0, 0, 255, 255}));
    EXPECT_TRUE(texelIs(frame, 5, 1, 1, {0, 0, 255, 128}));

    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::crop(frame, 0, 0, 768, 128), "renderer/builtin-formulas"));

    GLuint textures[] = {colorTexture, alphaTexture, glyphTexture};
    for (GLuint texture : textures)
        gx::GL::deleteTexture(texture);
}
