#include <gtest/gtest.h>

#include <string>

#include "base/RefPtr.h"
#include "engine/director/DirectorTestSupport.h"
#include "renderer/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "TestPaths.h"

using gx::NinePatchImageParser;
using gx::Rect;

namespace {

gx::RefPtr<gx::Image> load(const std::string& name) {
    auto image = gx::RefPtr<gx::Image>::adopt(new gx::Image());
    EXPECT_TRUE(image->initWithImageFile(std::string(VOSTEL_TEST_DATA) + "/ninepatch/" + name)) << name;
    EXPECT_EQ(image->getRenderFormat(), gx::PixelFormat::RGBA8888) << name;
    return image;
}

Rect whole(const gx::RefPtr<gx::Image>& p) {
    return Rect(0, 0, static_cast<float>(p->getWidth()), static_cast<float>(p->getHeight()));
}

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

} // namespace

TEST(NinePatchImageParserTest, NamesEndingInDotNineDotPngAreNinePatches) {
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("button.9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("ui/a.9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.9.PNG"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(""));
}

TEST(NinePatchImageParserTest, MarkerRunsGiveTheCapInsets) {
    const auto button = load("button.9.png");
    NinePatchImageParser parser(button.get(), whole(button), false);
    expectRect(parser.parseCapInset(), 3, 2, 4, 3);

    // Points: the Director's content scale factor of 2 halves every value.
    {
        ScopedDataRoot root;
        gx::Director::getInstance()->setContentScaleFactor(2.0f);
        expectRect(parser.parseCapInset(), 1.5f, 1, 2, 1.5f);
        destroyDirector();
    }

    // Runs that reach the image's far edge end there; nothing past the image is read.
    const auto edge = load("to_edge.9.png");
    expectRect(NinePatchImageParser(edge.get(), whole(edge), false).parseCapInset(), 2, 5, 8, 3);

    const auto plain = load("plain.9.png");
    expectRect(NinePatchImageParser(plain.get(), whole(plain), false).parseCapInset(), 0, 0, 0, 0);
}

TEST(NinePatchImageParserTest, ARotatedFrameInAnAtlasGivesItsUnrotatedInsets) {
    const auto atlas = load("atlas_rotated.png");
    NinePatchImageParser parser;
    expectRect(parser.parseCapInset(), 0, 0, 0, 0); // no image yet
    // The region is 8 by 6 unrotated, stored 6 across and 8 down at (5, 4).
    parser.setSpriteFrameInfo(atlas.get(), Rect(5, 4, 8, 6), true);
    expectRect(parser.parseCapInset(), 2, 1, 4, 3);

    // A run reaching the region's end stops there, though the next sprite continues it.
    parser.setSpriteFrameInfo(atlas.get(), Rect(0, 0, 3, 3), false);
    expectRect(parser.parseCapInset(), 1, 0, 2, 0);
}

TEST(NinePatchImageParserTest, FramesFarOutsideTheImageReadNothingThere) {
    const auto button = load("button.9.png");
    const float huge = 3.0e9f;
    struct Case {
        Rect frame;
        bool rotated;
        float x, y, w, h;
    };
    const Case cases[] = {
        {Rect(20, 30, 50, 50), true, 0, 0, 0, 0},             // beside the image
        {Rect(huge, huge, huge, huge), false, 0, 0, 0, 0},    // past int: no overflow
        {Rect(-huge, -huge, huge, huge), true, 0, 0, 0, 0},   // from far before it
        {Rect(0, 0, huge, huge), false, 3, 2, 4, 3},          // the scan ends with the image
        {Rect(-huge, 0, 2 * huge, 10), false, huge, 0, 4, 0}, // marks reached from far before the image
        {Rect(0, 0, -5, -5), false, 0, 0, 0, 0},              // negative size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frame.origin.x << "," << c.frame.origin.y << " "
                                          << c.frame.size.width << "x" << c.frame.size.height);
        expectRect(NinePatchImageParser(button.get(), c.frame, c.rotated).parseCapInset(), c.x, c.y, c.w,
                   c.h);
    }
}

TEST(NinePatchImageParserTest, OnlyRGBA8888PixelsAreScanned) {
    // A 4 x 4 grey TGA, all opaque: scanned as RGBA it would give marks.
    std::string tga(18, '\0');
    tga[2] = 3;
    tga[12] = tga[14] = 4;
    tga[16] = 8;
    tga += std::string(16, '\xff');
    auto grey = gx::RefPtr<gx::Image>::adopt(new gx::Image());
    ASSERT_TRUE(
        grey->initWithImageData(reinterpret_cast<const unsigned char*>(tga.data()), ssize_t(tga.size())));
    ASSERT_EQ(grey->getRenderFormat(), gx::PixelFormat::I8);
    expectRect(NinePatchImageParser(grey.get(), whole(grey), false).parseCapInset(), 0, 0, 0, 0);
}
