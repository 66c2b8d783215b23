/*
 * Checks that sprites under a batch node look the same as sprites drawn one by one while sharing a
 * single draw call, and that the texture atlas follows the node tree. The fixture loads one sprite
 * sheet, populate() builds the same set of sprites under whatever parent it gets, and drawTwice()
 * renders them and returns the pixels. Other tests skip drawing and read atlas indices, quad
 * counts and capacity directly after changing the tree.
 */
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrameCache.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"
#include "TestPaths.h"

#include <vector>

using gx::Sprite;
using gx::SpriteBatchNode;

namespace {

// Gives the atlas slots in the order the sprites are passed, so a test can list them in the
// expected draw order and compare with 0, 1, 2.
std::vector<std::int64_t> indicesOf(const std::vector<Sprite*>& sprites) {
    std::vector<std::int64_t> out;
    for (Sprite* sprite : sprites)
        out.push_back(sprite->getAtlasIndex());
    return out;
}

} // namespace

class SpriteBatchNodeTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the director is used.
        if (HasFatalFailure())
            return;
        // The frames must be registered before frame() can find them by name.
        gx::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("format2.plist");
        // The batch nodes are created with this texture, and they accept only sprites that use the
        // same one.
        texture = director->getTextureCache()->addImage("sheet.png");
        ASSERT_NE(texture, nullptr);
        texture->setAliasTexParameters();
    }

    Sprite* frame(const char* name) { return Sprite::createWithSpriteFrameName(name); }

    // Moved, turned, flipped, faded and nested sprites of one sheet, under `parent`.
    std::vector<Sprite*> populate(gx::Node* parent) {
        Sprite* red = frame("red.png");
        red->setPosition(150, 450);
        red->setScale(3);
        Sprite* green = frame("green.png"); // rotated in the sheet
        green->setPosition(350, 450);
        green->setScale(3);
        green->setRotation(30);
        Sprite* blue = frame("blue.png");
        blue->setPosition(550, 450);
        blue->setScale(3, 2);
        blue->setFlippedX(true);
        Sprite* yellow = frame("yellow.png");
        yellow->setPosition(750, 450);
        yellow->setScale(3);
        yellow->setOpacity(128);
        // A parent with a child in front of it and one behind it.
        Sprite* parentSprite = frame("red.png");
        parentSprite->setPosition(300, 200);
        parentSprite->setScale(3);
        Sprite* front = frame("blue.png");
        front->setPosition(40, 20);
        Sprite* behind = frame("yellow.png");
        behind->setPosition(-5, -5);
        parent->addChild(red);
        parent->addChild(green);
        parent->addChild(blue);
        parent->addChild(yellow);
        parent->addChild(parentSprite);
        parentSprite->addChild(front, 1);
        parentSprite->addChild(behind, -1);
        // Tests address the sprites by position in this list: 0 is the red one, 4 the parent, 5
        // and 6 its children.
        return {red, green, blue, yellow, parentSprite, front, behind};
    }

    host::Pixels drawTwice(gx::Scene* scene) {
        director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
        director->runWithScene(scene);
        director->drawScene();
        // The first frame may include one-time setup, so counting starts afresh and covers the
        // second frame alone.
        testsupport::GLCallCounter::reset();
        director->drawScene();
        return readPixels();
    }

    gx::Texture2D* texture = nullptr;
};

// The batch node draws the same picture as the sprites drawn one by one, in one call.
TEST_F(SpriteBatchNodeTest, DrawsTheSamePictureInOneCall) {
    // The same sprites without a batch node give the reference picture; both pictures are then
    // held against one golden image.
    gx::Scene* plain = gx::Scene::create();
    populate(plain);
    const host::Pixels expected = drawTwice(plain);

    gx::Scene* batched = gx::Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    batched->addChild(batch);
    populate(batch);
    const host::Pixels actual = drawTwice(batched);
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 1)
        << testsupport::GLCallCounter::describe();

    EXPECT_TRUE(testsupport::matchesGolden(actual, "2d/sprite_batch", {2, 0}));
    EXPECT_TRUE(testsupport::matchesGolden(expected, "2d/sprite_batch", {2, 40}));
    // The child with z -1 is drawn under its parent, the one with z 1 over it.
    EXPECT_TRUE(at(actual, 300 - 48 - 5 * 3 + 2, 200 - 48 - 5 * 3 + 2, 255, 255, 0));
    // The parent is drawn 96 pixels wide around (300, 200), so its bottom-left corner is at (252,
    // 152), the origin for its children's positions.
    EXPECT_TRUE(at(actual, 300 + 2, 200 + 2, 255, 0, 0));
    // The front child's centre is (252 + 40 * 3, 152 + 20 * 3) = (372, 212), sampled two pixels in
    // from there.
    EXPECT_TRUE(at(actual, 300 - 48 + 40 * 3 - 2, 200 - 48 + 20 * 3 - 2, 0, 0, 255));
}

// Moving a batched sprite rewrites only its quad; hiding a parent hides its children.
TEST_F(SpriteBatchNodeTest, ChangesReachTheAtlas) {
    gx::Scene* scene = gx::Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    scene->addChild(batch);
    std::vector<Sprite*> sprites = populate(batch);
    drawTwice(scene);
    sprites[0]->setPosition(150, 100);
    // Only the parent is hidden; the checks at its centre and at its front child expect both to be
    // gone.
    sprites[4]->setVisible(false);
    const host::Pixels frame = drawTwice(scene);
    EXPECT_TRUE(at(frame, 150, 100, 255, 0, 0));
    // The old place shows the clear colour again: 0.2 * 255 = 51.
    EXPECT_TRUE(at(frame, 150, 450, 51, 51, 51));
    EXPECT_TRUE(at(frame, 300 + 2, 200 + 2, 51, 51, 51));
    EXPECT_TRUE(at(frame, 300 - 48 + 40 * 3 - 2, 200 - 48 + 20 * 3 - 2, 51, 51, 51));
}

TEST_F(SpriteBatchNodeTest, AtlasIndicesFollowTheTree) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    Sprite* parent = frame("red.png");
    Sprite* child = frame("blue.png");
    Sprite* grandchild = frame("yellow.png");
    // The subtree is complete before its root joins the batch, so the one addChild on the batch
    // has to take in all three sprites.
    child->addChild(grandchild);
    parent->addChild(child, -1);
    batch->addChild(parent);
    // Depth first as added.
    EXPECT_EQ(indicesOf({parent, child, grandchild}), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    // After the sort the negative child (and its subtree) comes before its parent.
    batch->sortAllChildren();
    // The grandchild has z 0 and so follows its own parent, but both precede the root because the
    // child's z is -1.
    EXPECT_EQ(indicesOf({child, grandchild, parent}), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{child, grandchild, parent}));

    // Removing the middle one moves the last one down.
    Sprite* a = frame("red.png");
    Sprite* b = frame("green.png");
    Sprite* c = frame("blue.png");
    SpriteBatchNode* flat = SpriteBatchNode::createWithTexture(texture);
    flat->addChild(a);
    flat->addChild(b);
    flat->addChild(c);
    flat->removeChild(b, true);
    // The slots were 0, 1 and 2; with b gone, c moves from 2 to 1 so that the quads stay
    // contiguous.
    EXPECT_EQ(c->getAtlasIndex(), 1);
    EXPECT_EQ(b->getAtlasIndex(), -1);
    EXPECT_EQ(b->getBatchNode(), nullptr);
    EXPECT_EQ(flat->getTextureAtlas()->getTotalQuads(), 2);

    flat->removeAllChildrenWithCleanup(true);
    // Sprites that leave the batch return to drawing their own quad; b was already checked above.
    for (Sprite* sprite : {a, c}) {
        EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
        EXPECT_EQ(sprite->getAtlasIndex(), -1);
    }
    EXPECT_EQ(flat->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(SpriteBatchNodeTest, CapacityGrowsByAThird) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 30; ++i)
        batch->addChild(frame("red.png"));
    // The 30th sprite overflows 29 slots, and (29 + 1) * 4 / 3 = 40.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    for (int i = 0; i < 11; ++i)
        batch->addChild(frame("red.png"));
    // The 41st sprite overflows 40 slots, and (40 + 1) * 4 / 3 is 54 in whole numbers.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54);
}

TEST_F(SpriteBatchNodeTest, RefusesWhatItCannotDraw) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    batch->setTag(5);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = 5>");
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);

    // Refusal leaves the child count unchanged: first a node that is no sprite, then a sprite with
    // a different texture.
    batch->addChild(gx::Node::create());
    gx::Texture2D* other =
        director->getTextureCache()->addImage(VOSTEL_TEST_DATA "/golden/2d/scene_layers.png");
    ASSERT_NE(other, nullptr);
    batch->addChild(Sprite::createWithTexture(other));
    EXPECT_EQ(batch->getChildrenCount(), 0);
    Sprite* sprite = frame("red.png");
    batch->addChild(sprite);
    // The restriction reaches further down: a sprite inside a batch takes no plain node as a child
    // either.
    sprite->addChild(gx::Node::create());
    EXPECT_EQ(sprite->getChildrenCount(), 0);

    // The same z order again changes nothing: the child keeps its place among equals.
    Sprite* second = frame("blue.png");
    batch->addChild(second);
    batch->sortAllChildren();
    batch->reorderChild(sprite, sprite->getLocalZOrder());
    batch->sortAllChildren();
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{sprite, second}));
    // A higher z does move it: it now sorts after its sibling, and the atlas indices follow.
    batch->reorderChild(sprite, 1);
    batch->sortAllChildren();
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{second, sprite}));
    EXPECT_EQ(indicesOf({second, sprite}), (std::vector<std::int64_t>{0, 1}));
}

TEST_F(SpriteBatchNodeTest, AnEmptyNodeQueuesNothing) {
    gx::Scene* scene = gx::Scene::create();
    scene->addChild(SpriteBatchNode::createWithTexture(texture));
    drawTwice(scene);
    // The scene holds nothing else to draw, so a single call here would come from the empty batch.
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 0);
}
