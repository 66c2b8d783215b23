/*
 * Checks the geometry and bookkeeping of single sprites by reading their state back, without
 * comparing rendered pictures. Sprites are built from a rect, a frame or a file, changed through
 * their setters and then inspected, largely through getQuad(). corners() turns a whole quad into
 * one line of text so that a single comparison covers it. The sheet texture comes from the
 * director's cache, so a test that changes it has to put it back.
 */
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <string>

using gx::Rect;
using gx::Sprite;

namespace {

// Gives x,y of the four corners and then their u,v, both in the order tl, bl, tr, br; z and
// colours are left out. %g drops trailing zeros, so 32.0 prints as 32 and 0.5 as 0.5, which keeps
// the expected strings short.
std::string corners(const gx::V3F_C4B_T2F_Quad& q) {
    char text[256];
    std::snprintf(
        text, sizeof(text), "tl %g,%g bl %g,%g tr %g,%g br %g,%g | uv tl %g,%g bl %g,%g tr %g,%g br %g,%g",
        q.tl.vertices.x, q.tl.vertices.y, q.bl.vertices.x, q.bl.vertices.y, q.tr.vertices.x, q.tr.vertices.y,
        q.br.vertices.x, q.br.vertices.y, q.tl.texCoords.u, q.tl.texCoords.v, q.bl.texCoords.u,
        q.bl.texCoords.v, q.tr.texCoords.u, q.tr.texCoords.v, q.br.texCoords.u, q.br.texCoords.v);
    return text;
}

} // namespace

class SpriteTest : public SpriteGLTest {
protected:
    gx::Texture2D* sheet() { return director->getTextureCache()->addImage("sheet.png"); }
};

// Quads of the 64 x 64 sheet's green cell (32, 0, 32, 32) under flips, rotation and stretch.
TEST_F(SpriteTest, QuadVerticesAndTextureCoordinates) {
    struct Case {
        const char* what;
        bool rotated, flipX, flipY;
        gx::Size contentSize;
        const char* expected;
    };
    // The cell spans u from 32/64 = 0.5 to 64/64 = 1 and v from 0 to 32/64 = 0.5, with v 0 at the
    // top. Flips and rotation change only which corner gets which pair; stretching changes only
    // the positions. In the rotated case v runs from the sprite's left to its right, and u from
    // bottom to top.
    const Case cases[] = {
        {"plain",
         false,
         false,
         false,
         {32, 32},
         "tl 0,32 bl 0,0 tr 32,32 br 32,0 | uv tl 0.5,0 bl 0.5,0.5 tr 1,0 br 1,0.5"},
        {"flipped x swaps u only",
         false,
         true,
         false,
         {32, 32},
         "tl 0,32 bl 0,0 tr 32,32 br 32,0 | uv tl 1,0 bl 1,0.5 tr 0.5,0 br 0.5,0.5"},
        {"flipped y swaps v only",
         false,
         false,
         true,
         {32, 32},
         "tl 0,32 bl 0,0 tr 32,32 br 32,0 | uv tl 0.5,0.5 bl 0.5,0 tr 1,0.5 br 1,0"},
        {"stretched to twice the size",
         false,
         false,
         false,
         {64, 64},
         "tl 0,64 bl 0,0 tr 64,64 br 64,0 | uv tl 0.5,0 bl 0.5,0.5 tr 1,0 br 1,0.5"},
        {"rotated",
         true,
         false,
         false,
         {32, 32},
         "tl 0,32 bl 0,0 tr 32,32 br 32,0 | uv tl 1,0 bl 0.5,0 tr 1,0.5 br 0.5,0.5"},
    };
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(sheet(), Rect(32, 0, 32, 32), c.rotated);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        // For the cases with 32 x 32 this equals the rect's size and stretches nothing.
        sprite->setContentSize(c.contentSize);
        EXPECT_EQ(corners(sprite->getQuad()), c.expected) << c.what;
    }
}

TEST_F(SpriteTest, ARotatedRectUsesItsHeightAcrossTheTexture) {
    // Rotated, the 16 x 32 rect covers 32 x 16 texels of the sheet: u ends at 32/64 = 0.5 and v at
    // 16/64 = 0.25. The positions still span 16 x 32.
    Sprite* sprite = Sprite::createWithTexture(sheet(), Rect(0, 0, 16, 32), true);
    EXPECT_EQ(corners(sprite->getQuad()),
              "tl 0,32 bl 0,0 tr 16,32 br 16,0 | uv tl 0.5,0 bl 0,0 tr 0.5,0.25 br 0,0.25");
}

TEST_F(SpriteTest, TextureCoordinatesFollowTheActualTextureRect) {
    gx::Texture2D* texture = sheet();
    // Coordinates are now divided by 32 instead of the sheet's 64, so the 16-wide rect ends at
    // 16/32 = 0.5 and not at 0.25.
    texture->setActualTextureRect(Rect(0, 0, 32, 32));
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 16, 16));
    // Put back at once, because the cached texture is shared. The sprite keeps the coordinates it
    // worked out at creation, so the checks below still see 0.5.
    texture->setActualTextureRect(Rect());
    EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.v, 0.5f);
}

TEST_F(SpriteTest, ATrimmedFrameSitsAtItsOffsetInsideTheOriginalSize) {
    // Right half of a 32-wide image: 16 wide, 8 right of the centre.
    gx::SpriteFrame* frame = gx::SpriteFrame::createWithTexture(sheet(), Rect(48, 32, 16, 32), false,
                                                                gx::Vec2(8, 0), gx::Size(32, 32));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_TRUE(sprite->getContentSize().equals(gx::Size(32, 32)));
    // Centred, the 16-wide part would start at (32 - 16) / 2 = 8; the offset of 8 moves it to 16,
    // and its right edge to 32.
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 16.0f);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.vertices.x, 32.0f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    sprite->setFlippedX(true); // the offset mirrors with the image
    // With the offset mirrored to -8 the left edge is 8 - 8 = 0.
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 0.0f);
}

// A sprite made from a rect has no frame of its own: the one it builds must give back the
// image's original size, not the size the sprite was stretched to.
TEST_F(SpriteTest, AFrameBuiltFromAStretchedSpriteKeepsTheOriginalSize) {
    Sprite* sprite = Sprite::createWithTexture(sheet(), Rect(32, 0, 32, 16));
    sprite->setContentSize(gx::Size(96, 80));
    gx::SpriteFrame* frame = sprite->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRect().equals(Rect(32, 0, 32, 16)));
    EXPECT_TRUE(frame->getOriginalSize().equals(gx::Size(32, 16)))
        << frame->getOriginalSize().width << "x" << frame->getOriginalSize().height;
    // The round trip: a new sprite made from that frame is 32 x 16 again, not 96 x 80.
    EXPECT_TRUE(Sprite::createWithSpriteFrame(frame)->getContentSize().equals(gx::Size(32, 16)));
}

TEST_F(SpriteTest, WithoutATextureTheSharedTransparentTextureIsUsed) {
    Sprite* first = Sprite::create();
    Sprite* second = Sprite::create();
    ASSERT_NE(first->getTexture(), nullptr);
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(first->getTexture(), director->getTextureCache()->getTextureForKey("/gx_2x2_white_image"));
    EXPECT_EQ(first->getTexture()->getPixelsWide(), 2);
    // The key's name notwithstanding, its pixels are fully transparent.
    gx::Texture2D* texture = first->getTexture();
    // The current framebuffer is remembered so that it can be bound again after the texture has
    // been read through a temporary one.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    // Room for 2 x 2 RGBA pixels. Only the first byte starts as 1, the rest as 0, so a read that
    // writes nothing still fails the loop below.
    GLubyte pixels[16] = {1};
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
    for (GLubyte p : pixels)
        EXPECT_EQ(p, 0);
}

// An empty file name, a null frame and an unknown frame name each give null instead of an empty
// sprite.
TEST_F(SpriteTest, CreationFailuresAndDescription) {
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    Sprite* sprite = Sprite::create("sheet.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getResourceName(), "sheet.png");
    sprite->setTag(7);
    // The texture's GL name is assigned at run time, so this part of the expected text is built
    // from the sprite itself.
    EXPECT_EQ(sprite->getDescription(),
              "<Sprite | Tag = 7, TextureID = " + std::to_string(sprite->getTexture()->getName()) + ">");
}
