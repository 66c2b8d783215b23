/*
 * Tests the effect mix-in that gives a textured quad a white flash, greying, a colour matrix or an
 * edge effect. Setters change a bit mask, and a flipped bit calls the holder's updateShader, which
 * lets updateEffectProgram pick a program and swaps the program state to match. When the quad is
 * drawn, a command callback uploads the active effect's uniforms. The tests follow that path from
 * mask to program name, chosen program and uniforms, and end with a golden picture. Programs are
 * shared through the program cache, so looking up a name there identifies the one in use.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "base/RefPtr.h"
#include "math/Mat4.h"
#include "renderer/EffectBase.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

using gx::BlendFunc;
using gx::Color3B;
using gx::EffectBase;
using testsupport::GLCallCounter;

namespace {

// What a sprite does with the mix-in, and no more: a texture, a shared program state
// that follows the effect program, and a quad whose draw callback uploads the uniforms.
class EffectQuad : public EffectBase {
public:
    explicit EffectQuad(gx::Texture2D* texture) : _texture(texture) {
        // Naming the base class skips the override below, which would run updateShader while state
        // is still null and would count an update that no setter caused.
        EffectBase::setTexture(texture);
        state = gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    }

    gx::Texture2D* getTexture() const override { return _texture; }
    void setTexture(gx::Texture2D* texture) override {
        // Stored first, so that getTexture already answers with the new texture while updateShader
        // runs.
        _texture = texture;
        updateShader();
        EffectBase::setTexture(texture);
    }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    void updateShader() override {
        // Counts calls, not changes of program: a flip that ends on the same program still adds
        // one.
        ++shaderUpdates;
        updateEffectProgram([this](gx::GLProgram* program) {
            // The callback receives the program that should be used; a state that is already on it
            // is kept.
            if (state->getGLProgram() != program)
                state = gx::GLProgramState::getOrCreateWithGLProgram(program);
        });
    }

    // Queues the quad; with an effect on, its callback uploads the uniforms.
    void queue(gx::Renderer* renderer, const gx::V3F_C4B_T2F_Quad& quad) {
        // Copied into a member because the command keeps working from this address until the
        // renderer draws, long after the caller's quad may be gone.
        _quad = quad;
        _command.init(0, _texture->getName(), state, _blendFunc, &_quad, 1, gx::Mat4(), 0);
        // The effect is chosen now, but state is read when the callback runs, so this object must
        // live, with its effect unchanged, until render has finished. The command is reused, so
        // without an effect the old callback has to be cleared.
        if (gx::EffectType* effect = getActiveEffectType())
            _command.setDrawCallback([this, effect] { effect->applyEffectUniforms(state->getGLProgram()); });
        else
            _command.setDrawCallback(nullptr);
        renderer->addCommand(&_command);
    }

    gx::GLProgramState* state = nullptr;
    int shaderUpdates = 0;

private:
    gx::Texture2D* _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    gx::V3F_C4B_T2F_Quad _quad;
    gx::QuadCommand _command;
};

// A 32 x 32 texture: a 16 x 16 square of red, green / blue, yellow quarters in the
// middle, fully transparent around it, so the edge effects have room.
gx::RefPtr<gx::Texture2D> makeShapeTexture() {
    // Starts as all zeros, which leaves everything outside the square transparent.
    std::vector<unsigned char> texels(32 * 32 * 4, 0);
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 24; ++x) {
            unsigned char* t = &texels[static_cast<std::size_t>((y * 32 + x) * 4)];
            const bool right = x >= 16, bottom = y >= 16;
            // Yellow is red plus green, so the bottom right quarter sets both of these channels.
            // Blue is set in the bottom left alone.
            t[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
            t[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
            t[2] = bottom && !right ? 255 : 0;
            t[3] = 255;
        }
    }
    auto texture = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
    texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), gx::PixelFormat::RGBA8888, 32,
                          32, gx::Size(32, 32));
    texture->setAliasTexParameters();
    return texture;
}

} // namespace

class EffectBaseTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the texture would be made without a working context.
        if (HasFatalFailure())
            return;
        texture = makeShapeTexture();
        ASSERT_NE(texture->getName(), 0u);
    }

    void TearDown() override {
        // Released before the base cleans up, while the texture's GL name can still be deleted.
        texture.reset();
        RendererGLTest::TearDown();
    }

    // Gives null for a program that has not been built yet, which the check on a quad without a
    // texture relies on.
    gx::GLProgram* cached(const std::string& key) {
        return gx::GLProgramCache::getInstance()->getGLProgram(key);
    }

    gx::RefPtr<gx::Texture2D> texture;
};

TEST_F(EffectBaseTest, SettersFlipBitsAndUpdateTheShaderOncePerFlip) {
    const float swapRedBlue[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    // Mask bits are 1 for the edge, 2 for white, 4 for grey and 8 for the colour matrix, which HSB
    // also uses. Only a changed bit costs an update: enabling 2 | 4 flips two bits in one call and
    // counts once, enabling 4 again counts nothing, and switching 2 off leaves 4 after a second
    // update. A blur of 1.5 is out of range and leaves the effect off.
    const struct {
        const char* steps;
        std::function<void(EffectBase&)> apply;
        int mask;
        int shaderUpdates;
    } cases[] = {
        {"outline too thin", [](EffectBase& e) { e.setEffectOutLine(Color3B(255, 0, 0), 0.05f, 1); }, 0, 0},
        {"outline", [](EffectBase& e) { e.setEffectOutLine(Color3B(255, 0, 0), 0.1f, 1); }, 1, 1},
        {"outline, then glow",
         [](EffectBase& e) {
             // Outline and glow share the edge bit, so the second call changes the kind of edge
             // without flipping anything, and the count stays at 1.
             e.setEffectOutLine(Color3B(255, 0, 0), 1, 1), e.setEffectOutGlow(Color3B(), 2, 1);
         },
         1, 1},
        {"outline, then too thin",
         [](EffectBase& e) {
             // A width of 0.05 is too thin to draw, so the call switches off the edge that the
             // outline had switched on, which is the second flip.
             e.setEffectOutLine(Color3B(), 1, 1), e.setEffectOutGlowPCF(Color3B(), 0.05f, 1);
         },
         0, 2},
        {"blur 1", [](EffectBase& e) { e.setEffectBur(1); }, 1, 1},
        {"blur 1, then 0", [](EffectBase& e) { e.setEffectBur(1), e.setEffectBur(0); }, 0, 2},
        {"blur 1.5", [](EffectBase& e) { e.setEffectBur(1.5f); }, 0, 0},
        {"white and grey", [](EffectBase& e) { e.setEffectEnable(true, 2 | 4); }, 6, 1},
        {"white and grey, grey again",
         [](EffectBase& e) { e.setEffectEnable(true, 6), e.setEffectEnable(true, 4); }, 6, 1},
        {"white and grey, white off",
         [](EffectBase& e) { e.setEffectEnable(true, 6), e.setEffectEnable(false, 2); }, 4, 2},
        {"HSB all zero", [](EffectBase& e) { e.setHSB(0, 0, 0); }, 0, 0},
        {"HSB, then all zero", [](EffectBase& e) { e.setHSB(1, 0, 0), e.setHSB(0, 0, 0); }, 0, 2},
        {"HSB twice", [](EffectBase& e) { e.setHSB(1, 0, 0), e.setHSB(0, 0, 100); }, 8, 1},
        {"colour matrix", [&](EffectBase& e) { e.setEffectColorMatrix(swapRedBlue); }, 8, 1},
        {"colour matrix, then none",
         [&](EffectBase& e) { e.setEffectColorMatrix(swapRedBlue), e.setEffectColorMatrix(nullptr); }, 0, 2},
    };
    for (const auto& c : cases) {
        // A new quad for each row, so the mask and the count both start at 0.
        EffectQuad effect(texture.get());
        c.apply(effect);
        EXPECT_EQ(effect.getEffectMask(), c.mask) << c.steps;
        EXPECT_EQ(effect.shaderUpdates, c.shaderUpdates) << c.steps;
        // There is an active effect exactly when the mask is not zero.
        EXPECT_EQ(effect.getActiveEffectType() != nullptr, c.mask != 0) << c.steps;
    }

    // What the edge setters store.
    EffectQuad outline(texture.get());
    outline.setEffectOutLine(Color3B(1, 2, 3), 0.1f, 0.7f);
    EXPECT_EQ(outline.getEdgeEffectType(), EffectBase::EDGE_OUT_LINE);
    EXPECT_FLOAT_EQ(outline.getEdgeEffectWidth(), 0.1f);
    EXPECT_EQ(outline.getEffectTextureSize().width, 32);
    EffectQuad blur(texture.get());
    blur.setEffectOutGlow(Color3B(9, 9, 9), 5, 5);
    // Blur overwrites all that the glow stored: the width becomes 3, the colour black, and the
    // strength 1 minus the amount, here 1 - 1 = 0.
    blur.setEffectBur(1);
    EXPECT_EQ(blur.getEdgeEffectType(), EffectBase::EDGE_BLUR);
    EXPECT_FLOAT_EQ(blur.getEdgeEffectWidth(), 3);
    EXPECT_FLOAT_EQ(blur.getEdgeEffectStrength(), 0);
    EXPECT_EQ(blur.getEdgeEffectColor().r, 0);

    // Turning the matrix off with HSB zero keeps the matrix it had.
    EffectQuad kept(texture.get());
    kept.setEffectColorMatrix(swapRedBlue);
    // Only the bit is cleared, so the contents of the matrix do not tell whether the effect is on.
    kept.setHSB(0, 0, 0);
    EXPECT_TRUE(std::equal(swapRedBlue, swapRedBlue + 9, kept.getEffectColorMatrix()));
}

TEST_F(EffectBaseTest, ProgramNamesFollowTheEffectOrder) {
    // One effect is drawn at a time, and its bit is the first number in the name; the append type
    // is the second. Grey comes before the colour matrix, and white, grey and the matrix come
    // before the edge, so mask 12 (4 + 8) gives 4 and mask 3 (1 + 2) gives 2. A mask of -1 has
    // these bits set too, but only masks above 0 count.
    const struct {
        int mask;
        int appendType;
        const char* name;
    } cases[] = {
        {0, 0, "ShaderPositionTextureColor_noMVP"},
        {0, 3, "#ShaderETC1ASPositionTextureColor_noMVP"},
        {16, 1, "ShaderPositionTextureColor_noMVP"}, // no effect bit
        {-1, 0, "ShaderPositionTextureColor_noMVP"}, // not above 0
        {1, 3, "effect_program_1_3"},
        {3, 0, "effect_program_2_0"},  // white before edge
        {9, 0, "effect_program_8_0"},  // colour matrix before edge
        {12, 1, "effect_program_4_1"}, // grey before colour matrix
    };
    for (const auto& c : cases)
        EXPECT_EQ(gx::EffectType::getEffectProgramName(c.mask, c.appendType), c.name)
            << c.mask << " " << c.appendType;
}

// Worked out apart by hsb_matrix.py beside this file.
TEST_F(EffectBaseTest, HSBMatrixMatchesTheIndependentFigures) {
    // Hue is in radians, so 3.14159 is half a turn. Three elements in a row add up to the
    // brightness factor: about 0.6 for -40 and about 11 for 100. The row with 250 also adds up to
    // about 11, so brightness stops at 100, and -150 gives zeros, not negative factors. A
    // saturation of -200 stops at plain grey, with each element near a third.
    const struct {
        float hue, saturation, brightness;
        float matrix[9];
    } cases[] = {
        {0,
         0,
         100,
         {10.99843076f, 0.00000000f, 0.00000000f, -0.00000000f, 11.00253819f, -0.00078486f, -0.00000000f,
          -0.00078486f, 11.00253819f}},
        {0,
         -200,
         0,
         {0.33295249f, 0.33305308f, 0.33305308f, 0.33295249f, 0.33305308f, 0.33305308f, 0.33295249f,
          0.33305308f, 0.33305308f}},
        {1.0f,
         30,
         -40,
         {0.48096709f, 0.43854389f, -0.31938062f, -0.31936204f, 0.48112348f, 0.43861069f, 0.43854487f,
          -0.31950755f, 0.48110589f}},
        {-2.5f,
         150,
         250,
         {-8.07729004f, 1.94401922f, 17.14846457f, 17.14719624f, -8.08336613f, 1.94374604f, 1.94351548f,
          17.15125434f, -8.08260154f}},
        {0.5f, -100, -150, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3.14159f,
         0,
         0,
         {-0.33315160f, 0.66670731f, 0.66670425f, 0.66670425f, -0.33352493f, 0.66677870f, 0.66670731f,
          0.66677564f, -0.33352493f}},
    };
    for (const auto& c : cases) {
        float matrix[9];
        EffectBase::buildHSBColorMatrix(matrix, c.hue, c.saturation, c.brightness);
        // The tolerance is absolute for elements up to 1 and grows with larger ones, as float
        // error does: 17.15 may be off by about 0.00034.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(matrix[i], c.matrix[i], 2e-5 * std::max(1.0f, std::fabs(c.matrix[i])))
                << c.hue << " " << c.saturation << " " << c.brightness << " element " << i;
    }
}

TEST_F(EffectBaseTest, TheProgramFollowsTheMaskAndComesBackToTheSpriteProgram) {
    EffectQuad effect(texture.get());
    // Puts the quad on a program other than the one its constructor chose, so the end of the test
    // can tell a return to the sprite program from a return to whatever was there before.
    effect.state = gx::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP");

    effect.setEffectEnable(true, EffectBase::EFFECT_GREY);
    EXPECT_EQ(effect.state->getGLProgram(), cached("effect_program_4_0"));
    effect.setEffectOutGlow(Color3B(), 2, 1);
    EXPECT_EQ(effect.state->getGLProgram(), cached("effect_program_4_0")) << "grey draws before the edge";
    // The glow's edge bit was set all along, so its program takes over as soon as grey is gone.
    effect.setEffectEnable(false, EffectBase::EFFECT_GREY);
    EXPECT_EQ(effect.state->getGLProgram(), cached("effect_program_1_0"));
    // A blur of 0 clears the shared edge bit, so it ends the glow too although no blur was ever
    // on.
    effect.setEffectBur(0);
    EXPECT_EQ(effect.state->getGLProgram(), cached("ShaderPositionTextureColor_noMVP"))
        << "not the program the holder had before";

    // Nothing to choose by without a texture, or for an append type without effect programs.
    EffectQuad bare(nullptr);
    bare.setEffectEnable(true, EffectBase::EFFECT_WHITE);
    EXPECT_EQ(bare.state->getGLProgram(), cached("ShaderPositionTextureColor_noMVP"));
    // Null shows that the program was not even built. This holds only while nothing has put the
    // white program into the cache earlier.
    EXPECT_EQ(cached("effect_program_2_0"), nullptr);
}

TEST_F(EffectBaseTest, OnlyTheDrawnEffectsUniformsGoUp) {
    EffectQuad effect(texture.get());
    // The edge bit is set as well, but white is drawn before it, so none of the outline's uniforms
    // may be uploaded.
    effect.setEffectOutLine(Color3B(255, 0, 0), 2, 1);
    effect.setEffectWhiteRate(0.25f);
    effect.setEffectEnable(true, EffectBase::EFFECT_WHITE);
    gx::GLProgram* program = effect.state->getGLProgram();
    ASSERT_EQ(program, cached("effect_program_2_0"));

    // Made current before the counter is reset, so that switching programs is not counted with the
    // uniforms.
    program->use();
    GLCallCounter::reset();
    effect.getActiveEffectType()->applyEffectUniforms(program);
    // The single call is the white rate; the total of 1 rules out uploads of any other kind.
    EXPECT_EQ(GLCallCounter::count("glUniform1f"), 1) << GLCallCounter::describe();
    EXPECT_EQ(GLCallCounter::total(), 1) << GLCallCounter::describe();

    // The same values again go through the program's cache without a call.
    GLCallCounter::reset();
    effect.getActiveEffectType()->applyEffectUniforms(program);
    EXPECT_EQ(GLCallCounter::total(), 0) << GLCallCounter::describe();
}

TEST_F(EffectBaseTest, EdgeUniformsScaleTheRadiusByKindAndTextureSize) {
    const float width = 4;
    // The radius is the width times a factor for the kind, divided by the texture size of 32. For
    // width 4 the outline gives 0.5 * 4 / 32 = 0.0625 and the glow 0.25 * 4 / 32 = 0.03125. Blur
    // always has width 3, so it gives 0.5 * 3 / 32 = 0.046875, and its strength is 1 - 0.25 =
    // 0.75.
    const struct {
        const char* effect;
        std::function<void(EffectBase&)> apply;
        float radius; // in texture coordinates
        int kind;
        float strength;
    } cases[] = {
        {"glow", [&](EffectBase& e) { e.setEffectOutGlow(Color3B(0, 128, 255), width, 1.5f); },
         0.25f * 4 / 32, 1, 1.5f},
        {"glow high", [&](EffectBase& e) { e.setEffectOutGlowHigh(Color3B(0, 128, 255), width, 1.5f); },
         4.0f / 6 / 32, 2, 1.5f},
        {"glow PCF", [&](EffectBase& e) { e.setEffectOutGlowPCF(Color3B(0, 128, 255), width, 1.5f); },
         4.0f / 7 / 32, 3, 1.5f},
        {"outline", [&](EffectBase& e) { e.setEffectOutLine(Color3B(0, 128, 255), width, 1.5f); },
         0.5f * 4 / 32, 4, 1.5f},
        {"blur", [](EffectBase& e) { e.setEffectBur(0.25f); }, 0.5f * 3 / 32, 5, 0.75f},
    };
    for (const auto& c : cases) {
        // The rows share one cached program that still holds the values of the row before, so
        // every uniform checked below has to be replaced by this row's upload.
        EffectQuad effect(texture.get());
        c.apply(effect);
        gx::GLProgram* program = effect.state->getGLProgram();
        ASSERT_EQ(program, cached("effect_program_1_0")) << c.effect;
        // Uniform calls act on the current program, so it must be in use before the upload. The
        // queries below name the program themselves.
        program->use();
        effect.getActiveEffectType()->applyEffectUniforms(program);

        const GLuint name = program->getProgram();
        GLfloat radius[2] = {}, color[3] = {}, strength = 0;
        GLint kind = 0;
        glGetUniformfv(name, program->getUniformLocation("s_radius"), radius);
        glGetUniformfv(name, program->getUniformLocation("s_color"), color);
        glGetUniformfv(name, program->getUniformLocation("s_intensity"), &strength);
        glGetUniformiv(name, program->getUniformLocation("s_type"), &kind);
        EXPECT_FLOAT_EQ(radius[0], c.radius) << c.effect;
        EXPECT_FLOAT_EQ(radius[1], c.radius) << c.effect;
        EXPECT_EQ(kind, c.kind) << c.effect;
        EXPECT_FLOAT_EQ(strength, c.strength) << c.effect;
        // Blur, kind 5, uploads black; the other kinds pass the green of 128 as a fraction of 255.
        EXPECT_FLOAT_EQ(color[1], c.kind == 5 ? 0.0f : 128 / 255.0f) << c.effect;
    }

    // A texture without pixels gives a radius of nothing rather than infinity.
    auto empty = gx::RefPtr<gx::Texture2D>::adopt(new gx::Texture2D());
    // This texture was never given data, so its size is zero and dividing the width by it would
    // not give a usable radius.
    EffectQuad effect(empty.get());
    effect.setEffectOutLine(Color3B(), width, 1);
    gx::GLProgram* program = cached("effect_program_1_0");
    program->use();
    effect.getActiveEffectType()->applyEffectUniforms(program);
    // Starts at 1 so that a query that writes nothing fails. The program itself still holds the
    // blur row's radius, so a 0 must really have been uploaded.
    GLfloat radius[2] = {1, 1};
    glGetUniformfv(program->getProgram(), program->getUniformLocation("s_radius"), radius);
    EXPECT_EQ(radius[0], 0);
    EXPECT_EQ(radius[1], 0);
}

// Top row: none, white flash, grey, HSB, a red-blue swap matrix. Bottom row: outline,
// glow, high glow, PCF glow, blur. Each panel is the shape texture on a 64 x 64 quad.
TEST_F(EffectBaseTest, EffectsDrawTheGoldenPicture) {
    const float swapRedBlue[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    const Color3B gold(255, 200, 0), cyan(0, 255, 255);
    const std::function<void(EffectBase&)> panels[10] = {
        [](EffectBase&) {},
        [](EffectBase& e) { e.setEffectWhiteRate(0.6f), e.setEffectEnable(true, EffectBase::EFFECT_WHITE); },
        [](EffectBase& e) { e.setEffectEnable(true, EffectBase::EFFECT_GREY); },
        [](EffectBase& e) { e.setHSB(2.0f, 20, 10); },
        [&](EffectBase& e) { e.setEffectColorMatrix(swapRedBlue); },
        [&](EffectBase& e) { e.setEffectOutLine(gold, 4, 1); },
        [&](EffectBase& e) { e.setEffectOutGlow(cyan, 8, 1.5f); },
        [&](EffectBase& e) { e.setEffectOutGlowHigh(cyan, 8, 1.5f); },
        [&](EffectBase& e) { e.setEffectOutGlowPCF(cyan, 8, 1.5f); },
        [](EffectBase& e) { e.setEffectBur(0.2f); },
    };
    // Commands and callbacks keep the address of their quad until render, so each quad is
    // allocated on its own; stored by value, they would move when the vector grows.
    std::vector<std::unique_ptr<EffectQuad>> quads;
    renderer->setClearColor(gx::Color4F(0.25f, 0.25f, 0.35f, 1));
    renderer->clear();
    for (int i = 0; i < 10; ++i) {
        quads.push_back(std::make_unique<EffectQuad>(texture.get()));
        // The effect must be set before queue, which decides there and then whether a callback is
        // needed.
        panels[i](*quads.back());
        // Panels of 64 stand 72 apart, leaving gaps of 8: x runs 8, 80, 152, 224, 296. The y axis
        // points up, so the first five, at 80, form the top row.
        const float x = static_cast<float>(8 + (i % 5) * 72);
        const float y = static_cast<float>(i < 5 ? 80 : 8);
        quads.back()->queue(renderer, quad(x, y, 64, 64, gx::Color4B(255, 255, 255, 255)));
    }
    renderer->render();
    // The clear colour stays with the renderer, so the picture's background is replaced by black
    // once it is drawn.
    renderer->setClearColor(gx::Color4F(0, 0, 0, 1));

    const host::Pixels frame = readPixels();
    // Five columns of 72 plus a margin of 8 make 368, and two rows make 152. Frame rows count from
    // the top, so the bottom 152 of 640 start at 488.
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(frame, 0, 640 - 152, 368, 152),
                                           "renderer/effects", {2, 0}));
}
