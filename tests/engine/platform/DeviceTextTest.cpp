#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/text/FontText.h"
#include "platform/Device.h"

using gx::Device;
using gx::FontDefinition;

namespace {

struct Rendered {
    gx::Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    bool empty() const { return data.isNull(); }
    const unsigned char* at(int x, int y) const { return data.getBytes() + (y * width + x) * 4; }

    // {minX, maxX, minY, maxY} of the pixels with any alpha; minX -1 when blank.
    std::vector<int> inkBox() const {
        int minX = width, maxX = -1, minY = height, maxY = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y)[3]) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        return maxX < 0 ? std::vector<int>{-1, -1, -1, -1} : std::vector<int>{minX, maxX, minY, maxY};
    }
};

Rendered render(const char* text, const FontDefinition& d, int align) {
    Rendered r;
    r.data = Device::getTextureDataForText(text, d, align, r.width, r.height, r.premultiplied);
    return r;
}

FontDefinition definition(int size, float boxW = 0, float boxH = 0, int overflow = 0) {
    FontDefinition d;
    d._fontSize = size;
    d._dimensions = gx::Size(boxW, boxH);
    d._overflow = overflow;
    return d;
}

// The text block as the device measures it, in the system font.
host::TextExtent block(const std::u32string& text, double size, double maxW = 10000, double maxH = 10000) {
    host::TextAttributes a;
    a.font = host::FontText::systemFont();
    a.size = size;
    host::TextExtent e = host::FontText::measure(text, a, maxW, maxH);
    return host::TextExtent{std::ceil(e.width), std::ceil(e.height)};
}

// Every pixel of `small` sits at (dx, dy) in `big`, and `big` has no ink elsewhere.
void expectPlacedAt(const Rendered& small, const Rendered& big, int dx, int dy) {
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) {
            const int sx = x - dx;
            const int sy = y - dy;
            const bool inside = sx >= 0 && sy >= 0 && sx < small.width && sy < small.height;
            const unsigned char* b = big.at(x, y);
            if (!inside) {
                ASSERT_EQ(b[3], 0) << "ink outside the block at " << x << "," << y;
                continue;
            }
            ASSERT_EQ(0, std::memcmp(b, small.at(sx, sy), 4)) << "at " << x << "," << y;
        }
}

bool samePixels(const Rendered& a, const Rendered& b) {
    return a.width == b.width && a.height == b.height && a.data.getSize() == b.data.getSize() &&
           std::memcmp(a.data.getBytes(), b.data.getBytes(), static_cast<size_t>(a.data.getSize())) == 0;
}

} // namespace

TEST(DeviceTextTest, AFreeSizeBitmapIsTheMeasuredTextRoundedUp) {
    const Rendered r = render("Hello, 世界", definition(24), 0x11);
    ASSERT_FALSE(r.empty());
    const host::TextExtent e = block(U"Hello, 世界", 24);
    EXPECT_EQ(r.width, static_cast<int>(e.width));
    EXPECT_EQ(r.height, static_cast<int>(e.height));
    EXPECT_EQ(r.data.getSize(), static_cast<ssize_t>(r.width) * r.height * 4);
    EXPECT_TRUE(r.premultiplied);
    // White text: premultiplied white is equal channels.
    const std::vector<int> ink = r.inkBox();
    ASSERT_GE(ink[0], 0);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned char* p = r.at(x, y);
            ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]);
        }
}

TEST(DeviceTextTest, AlignmentPlacesTheBlockInAFixedBox) {
    const Rendered free = render("Box", definition(24), 0x11);
    ASSERT_FALSE(free.empty());
    const int textW = free.width;
    const int textH = free.height;

    struct Row {
        int align;
        int dx;
        int dy;
    };
    const Row rows[] = {
        {0x11, 0, 0},                     // top left
        {0x21, 0, 100 - textH},           // bottom left: the last text row on the last bitmap row
        {0x12, 200 - textW, 0},           // top right
        {0x22, 200 - textW, 100 - textH}, // bottom right
        {0x00, 0, 0},                     // unknown codes: top left
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.align);
        // Lines align within the block too, so the reference has the same alignment.
        const Rendered reference = render("Box", definition(24), row.align);
        ASSERT_EQ(reference.width, textW);
        const Rendered boxed = render("Box", definition(24, 200, 100), row.align);
        ASSERT_EQ(boxed.width, 200);
        ASSERT_EQ(boxed.height, 100);
        expectPlacedAt(reference, boxed, row.dx, row.dy);
    }

    // Centred both ways: the block's offsets are half the room, possibly fractional.
    const Rendered centred = render("Box", definition(24, 200, 100), 0x33);
    const std::vector<int> a = free.inkBox();
    const std::vector<int> b = centred.inkBox();
    const double dx = (200 - textW) / 2.0;
    const double dy = (100 - textH) / 2.0;
    EXPECT_NEAR(b[0], a[0] + dx, 1.0);
    EXPECT_NEAR(b[1], a[1] + dx, 1.0);
    EXPECT_NEAR(b[2], a[2] + dy, 1.0);
    EXPECT_NEAR(b[3], a[3] + dy, 1.0);
}

TEST(DeviceTextTest, ShrinkDrawsAtTheLargestWholeSizeThatFits) {
    const char* text = "A long line that must shrink to fit the box";
    const std::u32string wide = U"A long line that must shrink to fit the box";
    // The largest size whose wrapped block fits 200 by 100.
    int expected = 40;
    while (expected > 0) {
        const host::TextExtent e = block(wide, expected, 200, 10000);
        if (e.width <= 200 && e.height <= 100)
            break;
        --expected;
    }
    ASSERT_GT(expected, 5);
    ASSERT_LT(expected, 40);

    const Rendered shrunk = render(text, definition(40, 200, 100, 2), 0x33);
    ASSERT_EQ(shrunk.width, 200);
    ASSERT_EQ(shrunk.height, 100);
    const Rendered fixed = render(text, definition(expected, 200, 100, 0), 0x33);
    EXPECT_TRUE(samePixels(shrunk, fixed));

    // Text that already fits keeps its size.
    EXPECT_TRUE(samePixels(render("Fits", definition(20, 200, 100, 2), 0x33),
                           render("Fits", definition(20, 200, 100, 0), 0x33)));
    // With a free box nothing shrinks.
    EXPECT_TRUE(
        samePixels(render("Free", definition(30, 0, 0, 2), 0x11), render("Free", definition(30), 0x11)));
}

TEST(DeviceTextTest, ShrinkNeverGoesBelowZeroAndCutsWhatStillDoesNotFit) {
    // Not even size 0 fits a 1 by 1 box: that measure is used and the box cuts it.
    FontDefinition d = definition(20, 1, 1, 2);
    d._enableWrap = false;
    const Rendered r = render("Hello", d, 0x11);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.height, 1);
}

TEST(DeviceTextTest, ClampKeepsEveryLineAndTheBoxCutsThem) {
    const char* text = "one\ntwo\nthree";
    const Rendered clamped = render(text, definition(20, 200, 40, 1), 0x11);
    const Rendered plain = render(text, definition(20, 200, 40, 0), 0x11);
    ASSERT_EQ(clamped.height, 40);
    ASSERT_EQ(plain.height, 40);
    const double line = block(U"one", 20).height;
    ASSERT_LT(line, 40);
    // The clamped text's second line shows in the lower rows; the plain one keeps only the line that fits.
    EXPECT_GT(clamped.inkBox()[3], static_cast<int>(line));
    EXPECT_LE(plain.inkBox()[3], static_cast<int>(line));

    // Taller than the box and centred: the block starts above the bitmap.
    const Rendered centred = render(text, definition(20, 200, 40, 1), 0x31);
    EXPECT_EQ(centred.inkBox()[2], 0);
}

TEST(DeviceTextTest, StrokeGoesUnderTheFillAtItsSizeInPixelsEvenWhenShrunk) {
    FontDefinition plain = definition(40);
    FontDefinition stroked = plain;
    stroked._stroke._strokeEnabled = true;
    stroked._stroke._strokeSize = 4;
    stroked._stroke._strokeColor = gx::Color3B(255, 0, 0);
    const Rendered a = render("H", plain, 0x11);
    const Rendered b = render("H", stroked, 0x11);
    ASSERT_EQ(a.width, b.width); // the stroke does not change the box
    const std::vector<int> fa = a.inkBox();
    const std::vector<int> fb = b.inkBox();
    EXPECT_NEAR(fa[0] - fb[0], 2, 1);
    // The fill covers the stroke inside the glyph: the middle of the left stem is white.
    const int midY = (fa[2] + fa[3]) / 2;
    const unsigned char* inside = b.at(fa[0] + 2, midY);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(inside[1], 255);
    const unsigned char* outside = b.at(fb[0], midY);
    EXPECT_GT(outside[3], 0);
    EXPECT_EQ(outside[1], 0); // pure red there

    // Shrunk: the width in percent follows the chosen size, so the stroke stays 4 pixels.
    FontDefinition shrinking = stroked;
    shrinking._fontSize = 60;
    shrinking._dimensions = gx::Size(200, 100);
    shrinking._overflow = 2;
    const char* text = "A long line that must shrink";
    const Rendered shrunk = render(text, shrinking, 0x33);
    int chosen = 60;
    while (chosen > 0) {
        const host::TextExtent e = block(U"A long line that must shrink", chosen, 200, 10000);
        if (e.width <= 200 && e.height <= 100)
            break;
        --chosen;
    }
    FontDefinition fixed = stroked;
    fixed._fontSize = chosen;
    fixed._dimensions = gx::Size(200, 100);
    EXPECT_TRUE(samePixels(shrunk, render(text, fixed, 0x33)));
}

TEST(DeviceTextTest, CJKTextWrapsInsideANarrowBox) {
    const char* text = "欢迎来到游戏世界，祝你玩得开心。";
    const Rendered r = render(text, definition(20, 100, 0), 0x11);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.width, 100);
    const double line = block(U"欢", 20).height;
    EXPECT_GE(r.height, static_cast<int>(3 * line)); // 16 ideographs of 20 points: at least 4 lines of 5
    EXPECT_LE(r.inkBox()[1], 99);
}

TEST(DeviceTextTest, UnknownFontsFallBackToTheSystemFontAndPathsNameTheFace) {
    const Rendered system = render("Fallback 123", definition(24), 0x11);
    FontDefinition unknown = definition(24);
    unknown._fontName = "NoSuchFont-Bold";
    EXPECT_TRUE(samePixels(system, render("Fallback 123", unknown, 0x11)));

    FontDefinition path = definition(24);
    path._fontName = "fonts/WenQuanYi Micro Hei Mono.ttf";
    const Rendered mono = render("Fallback 123", path, 0x11);
    ASSERT_FALSE(mono.empty());
    EXPECT_FALSE(samePixels(system, mono));
}

TEST(DeviceTextTest, NothingToRenderGivesEmptyDataAndLeavesTheOutValues) {
    const char* texts[] = {nullptr, "", "   ", "\n", "bad \xff\xfe utf-8"};
    for (const char* text : texts) {
        int width = -7;
        int height = -8;
        bool premultiplied = false;
        const gx::Data data =
            Device::getTextureDataForText(text, definition(20), 0x11, width, height, premultiplied);
        EXPECT_TRUE(data.isNull()) << (text ? text : "null");
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -8);
        EXPECT_FALSE(premultiplied);
    }
    // A shrink that measures zero at every size.
    int width = -7;
    int height = -8;
    bool premultiplied = false;
    EXPECT_TRUE(
        Device::getTextureDataForText("  ", definition(20, 50, 50, 2), 0x11, width, height, premultiplied)
            .isNull());
    EXPECT_EQ(width, -7);
}

TEST(DeviceTextTest, ParagraphHelpers) {
    EXPECT_EQ(Device::makeParagraphStyle().lineBreakMode, host::LineBreakMode::WordWrapping);
    EXPECT_EQ(Device::textAlignmentFromAlign(0x12), host::TextAlignment::Right);
    EXPECT_EQ(Device::textAlignmentFromAlign(0x33), host::TextAlignment::Center);
    EXPECT_EQ(Device::textAlignmentFromAlign(0x21), host::TextAlignment::Left);
    EXPECT_EQ(Device::textAlignmentFromAlign(0x0F), host::TextAlignment::Left);
    EXPECT_FLOAT_EQ(Device::horizontalOffsetForAlign(0x12, 50, 200), 150);
    EXPECT_FLOAT_EQ(Device::horizontalOffsetForAlign(0x33, 50, 200), 75);
    EXPECT_FLOAT_EQ(Device::horizontalOffsetForAlign(0x31, 50, 200), 0);
    EXPECT_FLOAT_EQ(Device::horizontalOffsetForAlign(0x33, 250, 200), -25);
}
