#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "engine/2d/SpriteTestSupport.h"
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
