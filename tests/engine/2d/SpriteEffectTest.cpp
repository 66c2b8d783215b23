#include <cstdlib>
#include <functional>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

using gx::Color3B;
using gx::Sprite;

namespace {

// 32 x 32: a 16 x 16 square of red, green / blue, yellow quarters in the middle, fully
// transparent around it, so the edge effects have room.
gx::RefPtr<gx::Texture2D> shapeTexture() {
    std::vector<unsigned char> texels(32 * 32 * 4, 0);
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 24; ++x) {
            unsigned char* t = &texels[static_cast<std::size_t>((y * 32 + x) * 4)];
            const bool right = x >= 16, bottom = y >= 16;
            t[0] = !bottom || right ? 255 : 0;
            t[1] = right ? 255 : 0;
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

class SpriteEffectTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        texture = shapeTexture();
        scene = gx::Scene::create();
        director->setClearColor(gx::Color4F(0.25f, 0.25f, 0.35f, 1));
        director->runWithScene(scene);
    }
    void TearDown() override {
        texture.reset();
        SpriteGLTest::TearDown();
    }

    Sprite* add(float x, float y, float scale = 1.0f) {
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        scene->addChild(sprite);
        return sprite;
    }

    gx::RefPtr<gx::Texture2D> texture;
    gx::Scene* scene = nullptr;
};

// The drawn quad grows by the edge width on every side and its texture coordinates
// reach as far beyond the image; flips mirror the texture, never shrink the quad.
TEST_F(SpriteEffectTest, EdgeEffectGrowsTheDrawnQuad) {
    const float d = 3.0f / 32.0f;
    for (const bool flipX : {false, true}) {
        for (const bool flipY : {false, true}) {
            SCOPED_TRACE(testing::Message() << "flip x " << flipX << " flip y " << flipY);
            Sprite* sprite = add(480, 320);
            sprite->setFlippedX(flipX);
            sprite->setFlippedY(flipY);
            sprite->setEffectOutLine(Color3B(255, 200, 0), 3, 1);
            director->drawScene();

            const gx::V3F_C4B_T2F_Quad& own = sprite->getQuad();
            const gx::V3F_C4B_T2F* drawn = sprite->getDrawnTriangles().verts;
            ASSERT_NE(drawn, &own.tl);
            const gx::V3F_C4B_T2F* mine = &own.tl;
            for (int i = 0; i < 4; ++i) {
                const auto outward = [](float value, float delta, float far) {
                    return value == 0.0f ? -delta : far + delta;
                };
                EXPECT_FLOAT_EQ(drawn[i].vertices.x, outward(mine[i].vertices.x, 3, 32)) << i;
                EXPECT_FLOAT_EQ(drawn[i].vertices.y, outward(mine[i].vertices.y, 3, 32)) << i;
                EXPECT_FLOAT_EQ(drawn[i].texCoords.u, outward(mine[i].texCoords.u, d, 1)) << i;
                EXPECT_FLOAT_EQ(drawn[i].texCoords.v, outward(mine[i].texCoords.v, d, 1)) << i;
            }
            // The border holds the sprite's own top-left and bottom-right corners.
            EXPECT_EQ(sprite->getGLProgram(),
                      gx::GLProgramCache::getInstance()->getGLProgram("effect_program_1_0"));
            const gx::Vec4& border = sprite->getEffectBorder();
            EXPECT_EQ(border.x, own.tl.texCoords.u);
            EXPECT_EQ(border.y, own.tl.texCoords.v);
            EXPECT_EQ(border.z, own.br.texCoords.u);
            EXPECT_EQ(border.w, own.br.texCoords.v);

            // Off again, the sprite draws its own quad.
            sprite->setEffectOutLine(Color3B(255, 200, 0), 0, 1);
            director->drawScene();
            EXPECT_EQ(sprite->getDrawnTriangles().verts, &own.tl);
            sprite->removeFromParent();
        }
    }
}

// A command with the effect callback never joins a batch; without one it does again.
TEST_F(SpriteEffectTest, EffectSpritesDrawApart) {
    Sprite* a = add(200, 300);
    Sprite* b = add(400, 300);
    const auto drawCalls = [this] {
        director->drawScene();
        testsupport::GLCallCounter::reset();
        director->drawScene();
        return testsupport::GLCallCounter::count("glDrawElements");
    };
    EXPECT_EQ(drawCalls(), 1);
    a->setDiscolored(true);
    b->setDiscolored(true);
    EXPECT_EQ(drawCalls(), 2);
    a->setDiscolored(false);
    b->setDiscolored(false);
    EXPECT_EQ(drawCalls(), 1);
}

// The sprite's switches pick the effect program; white wins over grey, and with every
// effect off the sprite is back on the plain program.
TEST_F(SpriteEffectTest, SwitchesChooseTheProgram) {
    auto* cache = gx::GLProgramCache::getInstance();
    Sprite* sprite = add(480, 320);
    sprite->setShaderWhiteEnabled(true);
    sprite->setDiscolored(true);
    EXPECT_TRUE(sprite->isDiscolored());
    EXPECT_EQ(sprite->getGLProgram(), cache->getGLProgram("effect_program_2_0"));
    sprite->setShaderWhiteEnabled(false);
    EXPECT_EQ(sprite->getGLProgram(), cache->getGLProgram("effect_program_4_0"));
    sprite->setDiscolored(false);
    EXPECT_FALSE(sprite->isDiscolored());
    EXPECT_EQ(sprite->getGLProgram(), cache->getGLProgram("ShaderPositionTextureColor_noMVP"));
}

// Top row: none, white flash, grey, HSB, outline, glow. Bottom row: high glow, PCF glow,
// blur, and the glow on sprites flipped in x and in y. Each sprite is drawn at twice its size.
TEST_F(SpriteEffectTest, EffectsDrawTheGoldenPicture) {
    const Color3B gold(255, 200, 0), cyan(0, 255, 255);
    const std::function<void(Sprite*)> panels[] = {
        [](Sprite*) {},
        [](Sprite* s) { s->setShaderWhiteRate(0.6f), s->setShaderWhiteEnabled(true); },
        [](Sprite* s) { s->setDiscolored(true); },
        [](Sprite* s) { s->setHSB(2.0f, 20, 10); },
        [&](Sprite* s) { s->setEffectOutLine(gold, 4, 1); },
        [&](Sprite* s) { s->setEffectOutGlow(cyan, 8, 1.5f); },
        [&](Sprite* s) { s->setEffectOutGlowHigh(cyan, 8, 1.5f); },
        [&](Sprite* s) { s->setEffectOutGlowPCF(cyan, 8, 1.5f); },
        [](Sprite* s) { s->setEffectBur(0.2f); },
        [&](Sprite* s) { s->setFlippedX(true), s->setEffectOutGlow(cyan, 8, 1.5f); },
        [&](Sprite* s) { s->setFlippedY(true), s->setEffectOutGlow(cyan, 8, 1.5f); },
    };
    for (int i = 0; i < 11; ++i)
        panels[i](add(60.0f + 112 * (i % 6), i < 6 ? 170.0f : 58.0f, 2.0f));
    director->drawScene();
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(frame, 0, 640 - 228, 676, 228),
                                           "2d/sprite_effects", {2, 0}));

    // A flipped glow is the unflipped one mirrored, whole. Pixel (x, y) counts from the
    // bottom-left; the glows are centred on whole coordinates.
    const auto pixel = [&frame](int x, int y) { return frame.at(x, 639 - y); };
    for (int dy = -48; dy < 48; dy += 3) {
        for (int dx = -48; dx < 48; dx += 3) {
            const std::uint8_t* p = pixel(620 + dx, 170 + dy);
            const std::uint8_t* mirroredX = pixel(396 - 1 - dx, 58 + dy);
            const std::uint8_t* mirroredY = pixel(508 + dx, 58 - 1 - dy);
            for (int c = 0; c < 3; ++c) {
                ASSERT_LE(std::abs(p[c] - mirroredX[c]), 2) << "x " << dx << "," << dy;
                ASSERT_LE(std::abs(p[c] - mirroredY[c]), 2) << "y " << dx << "," << dy;
            }
        }
    }
}
