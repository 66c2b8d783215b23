/*
 * Checks how a nine-slice sprite turns cap insets into a centre rect, and when it draws a single
 * quad instead of slices. Each test writes small images, builds a sprite from one and compares the
 * insets, the centre rect or the render mode after a change. Insets are given on the untrimmed
 * image, while the centre rect lies in the trimmed texture rect, so the two can differ. Some steps
 * depend on the state left by the step before.
 */
#include "2d/SpriteFrame.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "director/Director.h"
#include "ui/Scale9Sprite.h"
#include "LayoutTestSupport.h"

using gx::Rect;
using gx::Size;
using gx::Sprite;
using gx::ui::Scale9Sprite;
using uitest::nearRect;

using Scale9SpriteTest = uitest::LayoutGLTest;

TEST_F(Scale9SpriteTest, ZeroInsetsAreThirdsAndInsetsOutsideTheImageAreClamped) {
    png("bordered.png", 90, 30, uitest::borderedImage(90, 30, 3));
    Scale9Sprite* sprite = Scale9Sprite::create("bordered.png");
    ASSERT_NE(sprite, nullptr);
    // No insets were given, so a 90 x 30 image is cut into columns of 30 and rows of 10.
    EXPECT_EQ(sprite->getInsetLeft(), 30);
    EXPECT_EQ(sprite->getInsetRight(), 30);
    EXPECT_EQ(sprite->getInsetTop(), 10);
    EXPECT_EQ(sprite->getInsetBottom(), 10);
    EXPECT_TRUE(nearRect(sprite->getCenterRect(), Rect(30, 10, 30, 10)));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);

    // The left edge at 100 lies outside the 90-point image. The result still adds up to the width:
    // 0 left, 1 in the middle, 89 right. The height of 0 stays 0 here and is not replaced by a
    // third.
    sprite->setCapInsets(Rect(100, 0, 200, 0));
    EXPECT_TRUE(nearRect(sprite->getCapInsets(), Rect(0, 0, 1, 0)));
    EXPECT_EQ(sprite->getInsetRight(), 89);

    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-such-frame"), nullptr);
}

// An 80 x 80 frame trimmed out of a 100 x 100 image: insets on the untrimmed image move by
// the trim and are cut at the trimmed rect, which they cover, so one quad is drawn.
TEST_F(Scale9SpriteTest, InsetsOfATrimmedFrameAreMovedIntoTheTrimmedRect) {
    png("square.png", 100, 100, uitest::borderedImage(100, 100, 4));
    gx::Texture2D* texture = director->getTextureCache()->addImage("square.png");
    gx::SpriteFrame* frame =
        gx::SpriteFrame::createWithTexture(texture, Rect(10, 10, 80, 80), false, gx::Vec2(), Size(100, 100));
    // The 80 x 80 frame sits centred in 100 x 100, so 10 points are trimmed from each side. The
    // insets span 5 to 95 and the trimmed rect 10 to 90, which leaves no border to slice. The
    // getter still returns the rect as it was given.
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frame, Rect(5, 5, 90, 90));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_TRUE(nearRect(sprite->getCapInsets(), Rect(5, 5, 90, 90)));

    // Insets inside the trimmed rect slice it, shifted by the 10-point trim.
    sprite->setCapInsets(Rect(20, 30, 60, 40));
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    // 20 - 10 = 10 and 30 - 10 = 20; the size is unchanged because the rect ends inside the
    // trimmed area.
    EXPECT_TRUE(nearRect(sprite->getCenterRect(), Rect(10, 20, 60, 40)));
}

// A 12 x 12 nine-patch image: its one-pixel marker frame marks x and y 4 to 7 as the
// stretching middle.
TEST_F(Scale9SpriteTest, NinePatchImagesGiveTheirOwnInsetsForGood) {
    imgtest::Bytes pixels = textest::solid(12, 12, 200, 200, 200, 255);
    // Index i walks the top row and i * 12 the left column, at four bytes a pixel with alpha last.
    // The frame is cleared first, because the next loop puts opaque black markers on part of it.
    for (int i = 0; i < 12; ++i) {
        for (int at : {i, i * 12}) // the top row and the left column
            pixels[size_t(at) * 4 + 3] = 0;
    }
    for (int i = 4; i < 8; ++i) {
        for (int at : {i, i * 12}) {
            pixels[size_t(at) * 4] = pixels[size_t(at) * 4 + 1] = pixels[size_t(at) * 4 + 2] = 0;
            pixels[size_t(at) * 4 + 3] = 255;
        }
    }
    png("patch.9.png", 12, 12, pixels);
    png("plain.png", 30, 30, uitest::borderedImage(30, 30, 2));

    Scale9Sprite* sprite = Scale9Sprite::create(Rect(1, 1, 2, 2), "patch.9.png");
    ASSERT_NE(sprite, nullptr);
    gx::Texture2D* texture = sprite->getTexture();
    ASSERT_TRUE(texture->isContain9PatchInfo());
    // The texture rect leaves out the one-pixel frame on each side: 12 - 2 = 10.
    EXPECT_TRUE(nearRect(sprite->getTextureRect(), Rect(1.3f, 1.3f, 10, 10)));
    const Rect recorded = texture->getSpriteFrameCapInset(nullptr);
    EXPECT_FALSE(recorded.equals(Rect()));
    EXPECT_TRUE(nearRect(sprite->getCapInsets(), recorded)) << "the recorded insets win";

    // Later initialisers keep the nine-patch insets, whatever they are given.
    const float left = sprite->getInsetLeft();
    // The sprite was first set up from a nine-patch image, so both the new file and the new rect
    // leave the left inset as it was.
    sprite->initWithFile(Rect(2, 2, 3, 3), "plain.png");
    EXPECT_EQ(sprite->getInsetLeft(), left);
    sprite->setSpriteFrame(sprite->getSpriteFrame(), Rect(2, 2, 3, 3));
    EXPECT_EQ(sprite->getInsetLeft(), 2) << "setting a frame with insets is not an initialiser";
}

TEST_F(Scale9SpriteTest, RenderingTypeAndScaleNineSwitches) {
    png("bordered.png", 90, 30, uitest::borderedImage(90, 30, 3));
    Scale9Sprite* sprite = Scale9Sprite::create("bordered.png");
    sprite->setPreferredSize(Size(300, 100));

    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_FALSE(sprite->isScale9Enabled());
    // Changing an inset in SIMPLE mode must not bring the slices back. The value appears after the
    // switch to SLICE: the centre starts at 10 and is 90 - 10 - 30 = 50 wide.
    sprite->setInsetLeft(10);
    EXPECT_EQ(sprite->getInsetLeft(), 10);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD) << "stored, not shown";
    sprite->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    EXPECT_TRUE(nearRect(sprite->getCenterRect(), Rect(10, 10, 50, 10)));

    sprite->setScale9Enabled(false);
    EXPECT_FALSE(sprite->isStretchEnabled());
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    sprite->setScale9Enabled(true);
    EXPECT_TRUE(sprite->isStretchEnabled());
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    // The preferred size set at the start outlasts both kinds of switch, and the original size
    // remains that of the image.
    EXPECT_EQ(sprite->getPreferredSize().width, 300);
    EXPECT_EQ(sprite->getOriginalSize().width, 90);
}

TEST_F(Scale9SpriteTest, GreyStateAndCopies) {
    png("bordered.png", 90, 30, uitest::borderedImage(90, 30, 3));
    Scale9Sprite* sprite = Scale9Sprite::create(Rect(5, 5, 80, 20), "bordered.png");
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_TRUE(sprite->isDiscolored());
    // Clears the effect behind the state's back. The state is still GRAY, so setting GRAY again
    // changes nothing and the effect stays off; going through NORMAL makes the next GRAY count.
    sprite->setDiscolored(false);
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_FALSE(sprite->isDiscolored()) << "an unchanged state touches no effect";
    sprite->setState(Scale9Sprite::State::NORMAL);
    EXPECT_FALSE(sprite->isDiscolored());
    // Leaves the source both in the GRAY state and discoloured, so the copy below shows which of
    // the two is carried over.
    sprite->setState(Scale9Sprite::State::GRAY);
    sprite->setPreferredSize(Size(200, 60));
    sprite->setPosition(40, 50);
    sprite->setOpacity(128);

    // The target starts without an image; copyTo gives it the source's texture as well as its
    // settings.
    Scale9Sprite* copy = Scale9Sprite::create();
    sprite->copyTo(copy);
    EXPECT_EQ(copy->getState(), Scale9Sprite::State::GRAY);
    EXPECT_FALSE(copy->isDiscolored()) << "the state is carried, the grey is not";
    EXPECT_TRUE(nearRect(copy->getCapInsets(), Rect(5, 5, 80, 20)));
    EXPECT_EQ(copy->getPreferredSize().width, 200);
    EXPECT_EQ(copy->getPosition().x, 40);
    EXPECT_EQ(copy->getOpacity(), 128);
    EXPECT_EQ(copy->getTexture(), sprite->getTexture());

    // The new sprite takes the insets passed here, not the source's 5-point ones, and keeps the
    // image's original width.
    Scale9Sprite* resized = sprite->resizableSpriteWithCapInsets(Rect(1, 1, 88, 28));
    ASSERT_NE(resized, nullptr);
    EXPECT_TRUE(nearRect(resized->getCapInsets(), Rect(1, 1, 88, 28)));
    EXPECT_EQ(resized->getOriginalSize().width, 90);
}
