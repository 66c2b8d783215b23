// The frame node's sprites and effects, and golden frames of SPX sprites.

#include <string>

#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "SPXTestSupport.h"
#include "game/spx/SPX_AnimationData.h"
#include "game/spx/SPX_FrameNode.h"
#include "renderer/EffectBase.h"
#include "support/GoldenImage.h"

namespace {

using SPX_FrameNodeTest = SPXSceneTest;

TEST_F(SPX_FrameNodeTest, SpritesAreReusedAcrossFrames) {
    SPX_Sprite* sprite = showing("t0");
    SPX_FrameNode* node = sprite->getFrameNode();
    ASSERT_NE(node, nullptr);
    const auto& frames = sprite->getAnimationData()->frames;
    const SPX_Frame* a = &frames[0]; // three elements
    const SPX_Frame* b = &frames[1]; // two

    node->showFrame(a, sprite);
    const std::vector<gx::Sprite*> made = node->getTileSprites();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(node->getChildrenCount(), 3);
    EXPECT_FALSE(sprite->getChangeAction()) << "a rebuild clears the flag";
    EXPECT_TRUE(made[2]->getTextureRect().equals(gx::Rect(32, 0, 16, 16)));
    EXPECT_TRUE(made[2]->getPosition().equals(gx::Vec2(-8, 8)));

    node->showFrame(b, sprite);
    EXPECT_EQ(node->getTileSprites(), made) << "the same sprites";
    EXPECT_FALSE(made[2]->isVisible());
    EXPECT_EQ(node->getChildrenCount(), 3) << "hidden, still a child";
    EXPECT_TRUE(made[0]->getTextureRect().equals(gx::Rect(32, 0, 16, 16)));

    made[2]->setTextureRect(gx::Rect(0, 0, 1, 1));
    node->showFrame(a, sprite);
    EXPECT_TRUE(made[2]->isVisible());
    EXPECT_TRUE(made[2]->getTextureRect().equals(gx::Rect(32, 0, 16, 16))) << "retextured";

    // The same frame again rebuilds nothing, unless the owner's flag says so.
    made[0]->setPosition(1, 1);
    node->showFrame(a, sprite);
    EXPECT_TRUE(made[0]->getPosition().equals(gx::Vec2(1, 1)));
    sprite->setChangeAction(true);
    node->showFrame(a, sprite);
    EXPECT_TRUE(made[0]->getPosition().equals(gx::Vec2(-8, 24)));
    EXPECT_EQ(node->getTileSprites(), made);
}

TEST_F(SPX_FrameNodeTest, EffectsReachTheSpritesAsTheyShould) {
    SPX_Sprite* sprite = showing("t0");
    SPX_FrameNode* node = sprite->getFrameNode();
    node->showFrame(&sprite->getAnimationData()->frames[0], sprite);
    const std::vector<gx::Sprite*> tiles = node->getTileSprites();
    ASSERT_EQ(tiles.size(), 3u);

    sprite->setHSB(1, 20, 0);
    EXPECT_TRUE(node->isHSBEnabled());
    for (gx::Sprite* tile : tiles)
        EXPECT_TRUE(tile->isEffectEnabled(gx::EffectBase::EFFECT_COLOR_MATRIX));
    sprite->setHSB(0, 0, 0);
    EXPECT_FALSE(node->isHSBEnabled());
    for (gx::Sprite* tile : tiles)
        EXPECT_FALSE(tile->isEffectEnabled(gx::EffectBase::EFFECT_COLOR_MATRIX));

    sprite->setShaderWhiteEnabled(true);
    sprite->setShaderWhiteRate(0.5f);
    EXPECT_TRUE(tiles[1]->isEffectEnabled(gx::EffectBase::EFFECT_WHITE));
    EXPECT_EQ(tiles[1]->getEffectWhiteRate(), 0.5f);

    // Grey waits for the next rebuild.
    sprite->setDiscolored(true);
    EXPECT_TRUE(node->getDiscolored());
    EXPECT_FALSE(tiles[0]->isEffectEnabled(gx::EffectBase::EFFECT_GREY));
    node->showFrame(&sprite->getAnimationData()->frames[1], sprite);
    EXPECT_TRUE(tiles[0]->isEffectEnabled(gx::EffectBase::EFFECT_GREY));
}

TEST_F(SPX_FrameNodeTest, CreateFrameNodeTakesAnyActionAndFrame) {
    SPX_Sprite* sprite = showing("t0");
    SPX_FrameNode* column = sprite->createFrameNode("walk", 2);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getChildrenCount(), 3);
    EXPECT_TRUE(column->getTileSprites().empty()) << "not the node's reused sprites";
    EXPECT_EQ(sprite->getActionName(-1), "t0") << "the sprite's own action stays";
    SPX_FrameNode* first = sprite->createFrameNode("walk", 9); // past the entries: entry 0
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getChildrenCount(), 3);
    EXPECT_EQ(sprite->createFrameNode("still"), nullptr);
    // Mirrored as the sprite is.
    sprite->selectAction("t2");
    SPX_FrameNode* mirrored = sprite->createFrameNode("", 1);
    ASSERT_NE(mirrored, nullptr);
    auto* tile = static_cast<gx::Sprite*>(mirrored->getChildren().at(0));
    EXPECT_TRUE(tile->isFlippedX());
    EXPECT_TRUE(tile->getPosition().equals(gx::Vec2(8, 8)));
}

// Frames drawn on the grey background, each sprite scaled up threefold.
class SPX_GoldenTest : public SPXSceneTest {
protected:
    SPX_Sprite* placed(const std::string& action, float x, float y) {
        SPX_Sprite* sprite = showing(action);
        sprite->stop();
        sprite->setScale(3);
        sprite->setPosition(x, y);
        // The anchor, as a dot.
        gx::LayerColor* dot = gx::LayerColor::create(gx::Color4B(255, 255, 0, 255), 4, 4);
        dot->setPosition(x - 2, y - 2);
        scene->addChild(dot, 1);
        return sprite;
    }
    host::Pixels drawn() {
        director->mainLoop(0);
        director->mainLoop(0);
        return readPixels();
    }
};

// Codes 0 to 3 left to right in the top row, 4 to 7 in the middle one; flipX and flipY of
// code 0 in the bottom row. Each sprite's position is its frame origin (the anchor): flips
// mirror the frame about it and turns go round it.
TEST_F(SPX_GoldenTest, TransformCodesAndFlips) {
    for (int code = 0; code < 8; ++code)
        placed("t" + std::to_string(code), 120 + (code % 4) * 240.0f, code < 4 ? 520 : 310);
    SPX_Sprite* flippedX = placed("t0", 120, 110);
    flippedX->setFlipX(true);
    flippedX->setChangeAction(true);
    SPX_Sprite* flippedY = placed("t0", 360, 110);
    flippedY->setFlipY(true);
    flippedY->setChangeAction(true);
    EXPECT_TRUE(testsupport::matchesGolden(drawn(), "spx/transforms"));
}

// Plain, grey, half white and a hue turn in the upper row; below, frame 2 of "walk" and
// frame 1 of "t2" (mirrored) as detached frame nodes.
TEST_F(SPX_GoldenTest, EffectsAndDetachedFrameNodes) {
    placed("t0", 120, 360);
    SPX_Sprite* grey = placed("t0", 330, 360);
    grey->setDiscolored(true);
    SPX_Sprite* white = placed("t0", 540, 360);
    white->setShaderWhiteEnabled(true);
    white->setShaderWhiteRate(0.5f);
    SPX_Sprite* hue = placed("t0", 750, 360);
    hue->setHSB(2.0f, 0, 0);
    SPX_Sprite* source = placed("t0", -100, -100);
    SPX_FrameNode* column = source->createFrameNode("walk", 2);
    column->setScale(3);
    column->setPosition(240, 120);
    scene->addChild(column);
    source->selectAction("t2");
    SPX_FrameNode* mirrored = source->createFrameNode("", 1);
    mirrored->setScale(3);
    mirrored->setPosition(600, 120);
    scene->addChild(mirrored);
    EXPECT_TRUE(testsupport::matchesGolden(drawn(), "spx/effects"));
}

} // namespace
