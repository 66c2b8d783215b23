/*
 * Checks how the shared sprite frame cache turns sheet descriptions into named frames, and what it
 * remembers or forgets about them. The tests load plist sheets from files, or build one in memory,
 * then look frames up by name and compare rects, offsets, textures and meshes. Frames and the
 * record of loaded sheets live in one singleton, so the order of adds and removals decides what a
 * later lookup returns. The texture cache and the director's content scale factor are shared state
 * too.
 */
#include <string>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using gx::Rect;
using gx::Size;
using gx::SpriteFrame;
using gx::SpriteFrameCache;

class SpriteFrameCacheTest : public SpriteGLTest {
protected:
    // Not owned: the tests fill and empty the singleton but do not delete it. It is fetched when
    // the fixture is constructed, before SetUp runs.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
};

TEST_F(SpriteFrameCacheTest, EachFormatReadsItsOwnKeys) {
    struct Case {
        const char* plist;
        const char* name;
        Rect rectInPixels;
        bool rotated;
        float offsetX;
        Size original;
    };
    // Only the yellow frame is narrower than its original size, 16 of 32 pixels, and only it has
    // an offset in x.
    const Case cases[] = {
        // A negative original width counts as its absolute value.
        {"format0.plist", "yellow.png", Rect(48, 32, 16, 32), false, 8, Size(32, 32)},
        {"format1.plist", "green.png", Rect(32, 0, 32, 32), false, 0, Size(32, 32)}, // "rotated" ignored
        {"format2.plist", "green.png", Rect(32, 0, 32, 32), true, 0, Size(32, 32)},
        {"format3.plist", "blue.png", Rect(0, 32, 32, 32), false, 0, Size(32, 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        // Names repeat across the sheets and a name already in the cache keeps its first frame.
        // Without this, green.png from format2 would still be the unrotated frame read from
        // format1, and the third case would fail.
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFile(c.plist);
        SpriteFrame* frame = cache->getSpriteFrameByName(c.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rectInPixels));
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_FLOAT_EQ(frame->getOffsetInPixels().x, c.offsetX);
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.original));
        ASSERT_NE(frame->getTexture(), nullptr);
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64);
    }
}

TEST_F(SpriteFrameCacheTest, AliasesFindTheFrameAndRemovingByAliasDropsThatAliasOnly) {
    cache->addSpriteFramesWithFile("format3.plist");
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("red_a"), red);
    EXPECT_EQ(cache->getSpriteFrameByName("red_b"), red);
    // Removal by an alias resolves to the frame and takes the whole entry out: red.png and red_b
    // stop resolving along with red_a. An alias such as blue_a still finds its frame.
    cache->removeSpriteFrameByName("red_a");
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("red_a"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("red_b"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("blue_a"), nullptr);
}

TEST_F(SpriteFrameCacheTest, ASheetIsReadOnceAndExistingFramesAreKept) {
    cache->addSpriteFramesWithFile("format1.plist");
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("format1.plist"));
    SpriteFrame* green = cache->getSpriteFrameByName("green.png");
    // Another sheet with the same names adds nothing over them.
    cache->addSpriteFramesWithFile("format2.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("green.png"), green);
    // The two sheets disagree on this frame: format1 gives it unrotated, format2 rotated. False
    // here shows that the first one's data survived the second add.
    EXPECT_FALSE(green->isRotated());

    // Removing any frame forgets every loaded sheet, so the next add reads again.
    cache->removeSpriteFrameByName("red.png");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("format1.plist"));
    cache->addSpriteFramesWithFile("format1.plist");
    EXPECT_NE(cache->getSpriteFrameByName("red.png"), nullptr);
    // The second read only fills the gap: red.png is back, while green.png is still the very same
    // object as before.
    EXPECT_EQ(cache->getSpriteFrameByName("green.png"), green);

    cache->removeSpriteFramesFromFile("format1.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("red.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("format1.plist"));
}

// A sheet counts as loaded only once it has been read, whether or not the caller names the
// texture. Otherwise a failed first try would block a later one, because loaded sheets are not
// read again.
TEST_F(SpriteFrameCacheTest, FailedReadsAreNotRecordedAsLoaded) {
    cache->addSpriteFramesWithFile("absent.plist");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("absent.plist"));
    cache->addSpriteFramesWithFile("absent.plist", "sheet.png");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("absent.plist"));
    EXPECT_FALSE(cache->reloadTexture("format2.plist")); // never added
}

// The sheet's pixel format applies to its own texture only.
TEST_F(SpriteFrameCacheTest, SheetPixelFormatLeavesTheDefaultAsItWas) {
    gx::TextureCache* textures = director->getTextureCache();
    textures->removeTextureForKey("sheet.png"); // loaded afresh, in the sheet's format
    const gx::PixelFormat before = gx::Texture2D::getDefaultAlphaPixelFormat();
    // If the default were already RGBA4444, the checks below could not tell the sheet's format
    // from the default.
    ASSERT_NE(before, gx::PixelFormat::RGBA4444);
    cache->addSpriteFramesWithFile("format3.plist");
    SpriteFrame* red = cache->getSpriteFrameByName("red.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->getTexture(), nullptr);
    EXPECT_EQ(red->getTexture()->getPixelFormat(), gx::PixelFormat::RGBA4444);
    EXPECT_EQ(gx::Texture2D::getDefaultAlphaPixelFormat(), before);
    // A texture loaded afterwards is in the default format again.
    textures->removeTextureForKey("sheet.png");
    // The RGBA4444 texture was dropped from the cache just before, so this call has to load the
    // image anew and pick its format by the current default.
    gx::Texture2D* again = textures->addImage("sheet.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPixelFormat(), before == gx::PixelFormat::AUTO ? gx::PixelFormat::RGBA8888 : before);
}

TEST_F(SpriteFrameCacheTest, FramesConvertPointsAndPixelsAndCloneDropsTheAnchor) {
    director->setContentScaleFactor(2.0f);
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(1, 2, 3, 4));
    // Points become pixels by multiplying with the scale factor: (1, 2, 3, 4) times 2 gives (2, 4,
    // 6, 8).
    EXPECT_TRUE(frame->getRectInPixels().equals(Rect(2, 4, 6, 8)));
    frame->setAnchorPoint(gx::Vec2(0, 1));
    EXPECT_TRUE(frame->hasAnchorPoint());
    // The clone keeps the rect in points but not the anchor set above, so a caller that needs the
    // anchor has to set it again on the copy.
    SpriteFrame* copy = frame->clone();
    EXPECT_TRUE(copy->getRect().equals(Rect(1, 2, 3, 4)));
    EXPECT_FALSE(copy->hasAnchorPoint());
    // The factor belongs to the director, not to a frame, so it has to be put back before other
    // frames are made.
    director->setContentScaleFactor(1.0f);

    // A missing file still gives a frame, without texture or file name.
    SpriteFrame* missing = SpriteFrame::create("absent.png", Rect(0, 0, 4, 4));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getTexture(), nullptr);
    // With offset and original size passed as well, the same missing file gives null instead of an
    // empty frame, so callers of this form must check the result.
    EXPECT_EQ(SpriteFrame::create("absent.png", Rect(0, 0, 4, 4), false, gx::Vec2(), Size(4, 4)), nullptr);
}

// A format-3 frame with "vertices" carries its mesh; lists that do not fit leave the quad.
// Texture coordinates are over the texture size the sheet's metadata names, or over the
// texture's own pixels when it names none.
TEST_F(SpriteFrameCacheTest, Format3VerticesGiveTheFrameItsMesh) {
    gx::Texture2D* texture = director->getTextureCache()->addImage("blue.png");
    ASSERT_NE(texture, nullptr);
    // Builds a one-frame format-3 sheet around a fixed three-vertex mesh, whose UV points are the
    // vertices moved by (2, 4). The metadata argument lands inside the metadata dictionary after
    // the format, so it must be complete key and value pairs.
    auto sheet = [](const char* name, const char* triangles, const char* metadata = "") {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>frames</key><dict><key>") +
               name +
               "</key><dict>"
               "<key>spriteSize</key><string>{8,8}</string><key>spriteOffset</key><string>{0,0}</string>"
               "<key>spriteSourceSize</key><string>{10,10}</string>"
               "<key>textureRect</key><string>{{0,0},{8,8}}</string><key>textureRotated</key><false/>"
               "<key>vertices</key><string>0 0 8 0 8 8</string>"
               "<key>verticesUV</key><string>2 4 10 4 10 12</string>"
               "<key>triangles</key><string>" +
               triangles +
               "</string></dict></dict>"
               "<key>metadata</key><dict><key>format</key><integer>3</integer>" +
               metadata + "</dict></dict></plist>";
    };
    // Each sheet uses its own frame name, since a repeated name would leave the earlier frame in
    // place.
    cache->addSpriteFramesWithFileContent(sheet("mesh", "0 1 2"), texture);
    cache->addSpriteFramesWithFileContent(sheet("bad-index", "0 1 3"), texture);
    cache->addSpriteFramesWithFileContent(sheet("sized", "0 1 2", "<key>size</key><string>{64,32}</string>"),
                                          texture);

    SpriteFrame* frame = cache->getSpriteFrameByName("mesh");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->hasPolygonInfo());
    const gx::PolygonInfo& info = frame->getPolygonInfo();
    ASSERT_EQ(info.getVertCount(), 3u);
    ASSERT_EQ(info.getTrianglesCount(), 1u);
    // The mesh's rect takes the source size of 10 x 10, not the 8 x 8 texture rect.
    EXPECT_TRUE(info.getRect().equals(Rect(0, 0, 10, 10)));
    // y counts down from the source's top edge; UVs over the whole texture.
    const gx::V3F_C4B_T2F& last = info.triangles.verts[2];
    EXPECT_FLOAT_EQ(last.vertices.x, 8.0f);
    // The vertex is listed as (8, 8) in a source 10 high, so its y from the bottom is 10 - 8 = 2.
    EXPECT_FLOAT_EQ(last.vertices.y, 2.0f);
    EXPECT_FLOAT_EQ(last.texCoords.u, 10.0f / texture->getPixelsWide());
    EXPECT_FLOAT_EQ(last.texCoords.v, 12.0f / texture->getPixelsHigh());

    SpriteFrame* bad = cache->getSpriteFrameByName("bad-index");
    ASSERT_NE(bad, nullptr);
    // With three vertices the valid indices are 0 to 2, so index 3 rejects the mesh. The frame
    // itself is still added.
    EXPECT_FALSE(bad->hasPolygonInfo());

    // Were the texture 64 wide, dividing by its own width would give the same u as dividing by the
    // size in the metadata, and the u check below would prove nothing.
    ASSERT_NE(texture->getPixelsWide(), 64);
    SpriteFrame* sized = cache->getSpriteFrameByName("sized");
    ASSERT_NE(sized, nullptr);
    ASSERT_TRUE(sized->hasPolygonInfo());
    const gx::V3F_C4B_T2F& corner = sized->getPolygonInfo().triangles.verts[2];
    EXPECT_FLOAT_EQ(corner.texCoords.u, 10.0f / 64);
    EXPECT_FLOAT_EQ(corner.texCoords.v, 12.0f / 32);
}
