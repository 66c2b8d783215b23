#include <fstream>
#include <functional>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

using gx::Sprite;
using gx::Vec2;

namespace {

// Scaled up without blur, so the cells keep sharp edges in the picture.
Sprite* place(gx::Scene* scene, Sprite* sprite, float x, float y, float scale = 2.0f) {
    sprite->getTexture()->setAliasTexParameters();
    sprite->setScale(scale);
    sprite->setPosition(x, y);
    scene->addChild(sprite);
    return sprite;
}

} // namespace

class SpriteRenderTest : public SpriteGLTest {
protected:
    host::Pixels draw(gx::Scene* scene) {
        director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }
};

// White marks sit in each cell's top-left corner: where they land shows the flips,
// trims and rotations. Grey (51) is the background.
TEST_F(SpriteRenderTest, SpritesFromFilesAndFramesOfEachSheetFormat) {
    auto* cache = gx::SpriteFrameCache::getInstance();
    gx::Scene* scene = gx::Scene::create();

    place(scene, Sprite::create("sheet.png"), 100, 540);
    place(scene, Sprite::create("sheet.png", gx::Rect(32, 0, 32, 32)), 260, 540); // green cell
    place(scene, Sprite::create("sheet.png"), 420, 540)->setFlippedX(true);
    place(scene, Sprite::create("sheet.png"), 580, 540)->setFlippedY(true);

    // Format 0 trimmed: yellow's right half inside a 32-wide original.
    cache->addSpriteFramesWithFile("format0.plist");
    gx::SpriteFrame* trimmed = cache->getSpriteFrameByName("yellow.png");
    ASSERT_NE(trimmed, nullptr);
    place(scene, Sprite::createWithSpriteFrame(trimmed), 100, 340, 4.0f);

    cache->removeSpriteFrames();
    cache->addSpriteFramesWithFile("format1.plist");
    place(scene, Sprite::createWithSpriteFrameName("green.png"), 260, 340, 4.0f); // "rotated" ignored

    cache->removeSpriteFrames();
    cache->addSpriteFramesWithFile("format2.plist");
    place(scene, Sprite::createWithSpriteFrameName("green.png"), 420, 340, 4.0f); // rotated

    cache->removeSpriteFrames();
    cache->addSpriteFramesWithFile("format3.plist");
    place(scene, Sprite::createWithSpriteFrameName("blue_b"), 580, 340, 4.0f); // by alias

    // A frame set later replaces the shown image and its size.
    Sprite* swapped = place(scene, Sprite::create("sheet.png"), 800, 340, 4.0f);
    swapped->setSpriteFrame("red.png");

    const host::Pixels frame = draw(scene);
    // The whole sheet at 2x: 128 x 128 around (100, 540); red top-left with its mark.
    EXPECT_TRUE(at(frame, 40, 600, 255, 255, 255));
    EXPECT_TRUE(at(frame, 60, 580, 255, 0, 0));
    EXPECT_TRUE(at(frame, 140, 500, 255, 255, 0));
    // Flipped in x: green on the left, its mark at the top-right of the cell.
    EXPECT_TRUE(at(frame, 380, 580, 0, 255, 0));
    EXPECT_TRUE(at(frame, 417, 600, 255, 255, 255));
    // Flipped in y: blue at the top, its mark at the bottom-left of the cell.
    EXPECT_TRUE(at(frame, 540, 580, 0, 0, 255));
    EXPECT_TRUE(at(frame, 520, 543, 255, 255, 255));
    // The trimmed frame keeps its 32-point original: the left half is empty.
    EXPECT_TRUE(at(frame, 60, 340, 51, 51, 51));
    EXPECT_TRUE(at(frame, 140, 340, 255, 255, 0));
    // Format 1 upright: mark at the top-left; format 2 rotated back: mark at the bottom-left.
    EXPECT_TRUE(at(frame, 200, 400, 255, 255, 255));
    EXPECT_TRUE(at(frame, 360, 280, 255, 255, 255));
    EXPECT_TRUE(at(frame, 360, 400, 0, 255, 0));
    EXPECT_TRUE(at(frame, 600, 320, 0, 0, 255));
    // The swapped sprite shows the red cell at 4x: 128 points wide, not the sheet's 256.
    EXPECT_TRUE(at(frame, 800, 340, 255, 0, 0));
    EXPECT_TRUE(at(frame, 880, 340, 51, 51, 51));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/sprites_sheets", {2, 40}));
}

// Sprites of one sheet share texture, program and blend function: the renderer draws
// them with one call.
TEST_F(SpriteRenderTest, SpritesOfOneSheetDrawInOneCall) {
    gx::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("format2.plist");
    gx::Scene* scene = gx::Scene::create();
    const char* names[] = {"red.png", "green.png", "blue.png", "yellow.png"};
    for (int i = 0; i < 4; ++i)
        place(scene, Sprite::createWithSpriteFrameName(names[i]), 100.0f + 150 * i, 300);
    director->runWithScene(scene);
    director->drawScene(); // the first frame sets the scene up
    testsupport::GLCallCounter::reset();
    director->drawScene();
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 1)
        << testsupport::GLCallCounter::describe();
}

namespace {

// A PKM image of 4 x 4 blocks, each of one colour (4-bit levels; the decoded value is
// level x 17 + 2, the block's modifier).
std::vector<unsigned char> blockPkm(const std::function<gx::Color3B(int bx, int by)>& level) {
    std::vector<unsigned char> out = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 16, 0, 16, 0, 16, 0, 16};
    for (int by = 0; by < 4; ++by) {
        for (int bx = 0; bx < 4; ++bx) {
            const gx::Color3B c = level(bx, by);
            out.insert(out.end(), {static_cast<unsigned char>(c.r << 4 | c.r),
                                   static_cast<unsigned char>(c.g << 4 | c.g),
                                   static_cast<unsigned char>(c.b << 4 | c.b), 0, 0, 0, 0, 0});
        }
    }
    return out;
}

} // namespace

// An ETC1 image whose alpha lies in a second image (append container type 3): the sprite
// binds the alpha texture on unit 1, so its blocks fade from clear (top left) to opaque.
TEST_F(SpriteRenderTest, SplitAlphaSpritesDrawWithTheirAlpha) {
    testsupport::TempFolder folder;
    // Premultiplied red and its alpha, rising block by block.
    auto alphaLevel = [](int bx, int by) { return bx + 4 * by; };
    const std::vector<unsigned char> colour = blockPkm(
        [&](int bx, int by) { return gx::Color3B(static_cast<std::uint8_t>(alphaLevel(bx, by)), 0, 0); });
    const std::vector<unsigned char> alpha = blockPkm([&](int bx, int by) {
        const auto a = static_cast<std::uint8_t>(alphaLevel(bx, by));
        return gx::Color3B(a, a, a);
    });
    std::vector<unsigned char> file = {3};
    file.insert(file.end(), colour.begin(), colour.end());
    file.insert(file.end(), alpha.begin(), alpha.end());
    std::ofstream(folder / "split.pkm", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    gx::Scene* scene = gx::Scene::create();
    Sprite* sprite = Sprite::create(folder / "split.pkm");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture()->getAlphaTextureName(), 0u);
    place(scene, sprite, 480, 320, 8.0f); // 128 x 128, blocks of 32
    // Something else on unit 1 first, as after any other split-alpha drawing.
    gx::GL::bindTexture2DN(1, director->getTextureCache()->addImage("sheet.png")->getName());
    const host::Pixels frame = draw(scene);

    // Block (0, 0) alpha 2: the grey background; block (3, 3) opaque red; block (0, 2)
    // alpha 138: 138 + 51 x (1 - 138 / 255).
    EXPECT_TRUE(at(frame, 432, 368, 53, 51, 51));
    EXPECT_TRUE(at(frame, 528, 272, 255, 2, 2));
    EXPECT_TRUE(at(frame, 432, 304, 161, 25, 25));
    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::crop(frame, 400, 240, 160, 160), "2d/sprite_split_alpha"));
}
