#include <gtest/gtest.h>

#include <string>

#include "host/surface/PngImage.h"
#include "io/NinePatchImageParser.h"

using gx::NinePatchImageParser;
using gx::NinePatchPixels;
using gx::Rect;

namespace {

host::Pixels load(const std::string& name) {
    host::Pixels pixels;
    std::string error;
    EXPECT_TRUE(host::PngImage::read(std::string(VOSTEL_TEST_DATA) + "/ninepatch/" + name, pixels, &error))
        << error;
    return pixels;
}

NinePatchPixels view(const host::Pixels& p) {
    return NinePatchPixels{p.rgba.data(), p.width, p.height, true};
}

Rect whole(const host::Pixels& p) {
    return Rect(0, 0, static_cast<float>(p.width), static_cast<float>(p.height));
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
    const host::Pixels button = load("button.9.png");
    NinePatchImageParser parser(view(button), whole(button), false);
    expectRect(parser.parseCapInset(), 3, 2, 4, 3);

    // Points: a content scale factor of 2 halves every value.
    parser.setContentScaleFactor(2.0f);
    expectRect(parser.parseCapInset(), 1.5f, 1, 2, 1.5f);

    // Runs that reach the image's far edge end there; nothing past the image is read.
    const host::Pixels edge = load("to_edge.9.png");
    expectRect(NinePatchImageParser(view(edge), whole(edge), false).parseCapInset(), 2, 5, 8, 3);

    const host::Pixels plain = load("plain.9.png");
    expectRect(NinePatchImageParser(view(plain), whole(plain), false).parseCapInset(), 0, 0, 0, 0);
}

TEST(NinePatchImageParserTest, ARotatedFrameInAnAtlasGivesItsUnrotatedInsets) {
    const host::Pixels atlas = load("atlas_rotated.png");
    NinePatchImageParser parser;
    expectRect(parser.parseCapInset(), 0, 0, 0, 0); // no image yet
    // The region is 8 by 6 unrotated, stored 6 across and 8 down at (5, 4).
    parser.setSpriteFrameInfo(view(atlas), Rect(5, 4, 8, 6), true);
    expectRect(parser.parseCapInset(), 2, 1, 4, 3);

    // A run reaching the region's end stops there, though the next sprite continues it.
    parser.setSpriteFrameInfo(view(atlas), Rect(0, 0, 3, 3), false);
    expectRect(parser.parseCapInset(), 1, 0, 2, 0);
}

TEST(NinePatchImageParserTest, OnlyRGBA8888PixelsAreScanned) {
    const host::Pixels button = load("button.9.png");
    NinePatchPixels other = view(button);
    other.isRGBA8888 = false;
    expectRect(NinePatchImageParser(other, whole(button), false).parseCapInset(), 0, 0, 0, 0);
    // A frame outside the image reads nothing there: no marks.
    expectRect(NinePatchImageParser(view(button), Rect(20, 30, 50, 50), true).parseCapInset(), 0, 0, 0, 0);
}
