/*
 * Measures and draws text with FontText and checks line breaking, alignment and pixels. Expected
 * sizes are built from other measurements, such as the height of one line or the width of one
 * word, so few numbers depend on the font's own metrics. Drawing tests render into a Bitmap that
 * starts transparent and then look at single pixels or at the box around the ink. A width or
 * height limit of 0 passed to measure means no limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/text/FontText.h"

using host::FontText;
using host::TextAttributes;
using host::TextExtent;

namespace {

// Leaves colour, stroke and paragraph settings at their defaults; tests change what they need on
// the returned copy.
TextAttributes attributes(double size = 20.0) {
    TextAttributes a;
    a.font = FontText::systemFont();
    a.size = size;
    return a;
}

// One letter makes one line, so the height measured is that of a single line at this size.
double lineHeight(const TextAttributes& a) {
    return FontText::measure(U"a", a, 0, 0).height;
}

double widthOf(const std::u32string& text, const TextAttributes& a) {
    return FontText::measure(text, a, 0, 0).width;
}

struct Bitmap {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;
    // Zero bytes mean transparent, so a pixel with alpha above 0 afterwards was drawn.
    Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w * h * 4), 0) {}
    // Does no range check: x and y must lie inside the bitmap.
    const std::uint8_t* at(int x, int y) const {
        return &rgba[static_cast<std::size_t>((y * width + x) * 4)];
    }

    // Columns and rows that hold any ink: {minX, maxX, minY, maxY}, or {-1...} when blank.
    std::vector<int> inkBox() const {
        // The minimums start past the far edge and the maximums before the first pixel, so the
        // first ink found sets all four. A maxX still at -1 means that none was found.
        int minX = width, maxX = -1, minY = height, maxY = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y)[3] > 0) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0)
            return {-1, -1, -1, -1};
        return {minX, maxX, minY, maxY};
    }
};

// Rows are packed without padding, so the stride passed on is the width times 4 bytes.
void draw(Bitmap& b, const std::u32string& text, const TextAttributes& a, host::TextDrawingMode mode,
          double x, double y, double w, double h) {
    FontText::draw(b.rgba.data(), b.width, b.height, static_cast<std::size_t>(b.width) * 4, text, a, mode, x,
                   y, w, h);
}

} // namespace

TEST(FontTextTest, FacesAreFoundByNameIgnoringCaseAndTheSystemFontIsCJKCapable) {
    const host::FontFace system = FontText::systemFont();
    ASSERT_TRUE(system.valid()) << "fonts-wqy-microhei is installed by scripts/install-deps.sh";
    EXPECT_EQ(system.family, "WenQuanYi Micro Hei");

    const host::FontFace named = FontText::findFont("wenquanyi micro HEI");
    EXPECT_EQ(named.file, system.file);
    EXPECT_EQ(named.index, system.index);

    const host::FontFace mono = FontText::findFont("WenQuanYi Micro Hei Mono");
    ASSERT_TRUE(mono.valid());
    EXPECT_EQ(mono.file, system.file);
    // Same file but another index: the font file is a collection that holds more than one face.
    EXPECT_NE(mono.index, system.index);

    EXPECT_FALSE(FontText::findFont("No Such Font Anywhere").valid());
    EXPECT_FALSE(FontText::findFont("").valid());
    // Chinese text measures in the system font.
    EXPECT_GT(widthOf(U"中文", attributes()), 30.0);
}

TEST(FontTextTest, LinesAreAsWideAsTheirWidestLineAndStackByLineHeight) {
    const TextAttributes a = attributes();
    const double line = lineHeight(a);
    ASSERT_GT(line, 20.0); // ascender, descender and gap of a 20-point face

    const TextExtent one = FontText::measure(U"abc", a, 0, 0);
    EXPECT_DOUBLE_EQ(one.height, line);
    EXPECT_GT(one.width, 0.0);

    const TextExtent two = FontText::measure(U"abc\nlonger line", a, 0, 0);
    EXPECT_DOUBLE_EQ(two.height, 2 * line);
    // The second line is the wider one, and it alone sets the width.
    EXPECT_DOUBLE_EQ(two.width, widthOf(U"longer line", a));
    // A carriage return followed by a line feed is one break; counted as two, it would give three
    // lines.
    EXPECT_DOUBLE_EQ(FontText::measure(U"abc\r\ndef", a, 0, 0).height, 2 * line);
    // A final break opens no empty line; trailing spaces do not count.
    EXPECT_DOUBLE_EQ(FontText::measure(U"abc\n", a, 0, 0).height, line);
    EXPECT_DOUBLE_EQ(widthOf(U"abc   ", a), one.width);

    const TextExtent empty = FontText::measure(U"", a, 0, 0);
    EXPECT_EQ(empty.width, 0.0);
    EXPECT_EQ(empty.height, 0.0);
    // Twice the size, about twice the width.
    EXPECT_NEAR(widthOf(U"abc", attributes(40)), 2 * one.width, 1.0);
}

TEST(FontTextTest, WordsWrapAtTheWidthAndLongWordsAreCut) {
    const TextAttributes a = attributes();
    const double line = lineHeight(a);
    const double word = widthOf(U"aaa", a);

    // The limit holds one word but not the space and the second word, so the break falls between
    // them.
    const TextExtent wrapped = FontText::measure(U"aaa aaa", a, word + 1.0, 0);
    EXPECT_DOUBLE_EQ(wrapped.height, 2 * line);
    // The space at the break must not count, or the first line could come out wider than the
    // limit.
    EXPECT_LE(wrapped.width, word + 1.0);

    // Exactly as wide as the line: no wrap.
    const double both = widthOf(U"aaa bbb", a);
    EXPECT_DOUBLE_EQ(FontText::measure(U"aaa bbb", a, both, 0).height, line);

    const TextExtent cut = FontText::measure(U"abcdefghij", a, widthOf(U"abc", a) + 0.5, 0);
    // Three letters fit, so the ten have to be cut inside the word. The count is a lower bound
    // because narrow letters such as i and j let a later line hold more.
    EXPECT_GE(cut.height, 3 * line);
    EXPECT_LE(cut.width, widthOf(U"abc", a) + 0.5);
}

TEST(FontTextTest, CJKBreaksBetweenIdeographsButNotBeforeClosingPunctuation) {
    const TextAttributes a = attributes();
    const double line = lineHeight(a);
    const double ideograph = widthOf(U"一", a);
    // Room for two ideographs and a half, so a third one has to move to the next line.
    const double limit = 2.5 * ideograph;

    EXPECT_DOUBLE_EQ(FontText::measure(U"一二三四", a, limit, 0).height, 2 * line);
    // "，" may not begin a line, so "二" goes down with it: 一 / 二， / 三.
    EXPECT_DOUBLE_EQ(FontText::measure(U"一二，三", a, limit, 0).height, 3 * line);
    // "“" may not end a line: it goes down with "三".
    const TextExtent quoted = FontText::measure(U"一二“三", a, widthOf(U"一二“", a) + 0.5, 0);
    EXPECT_DOUBLE_EQ(quoted.height, 2 * line);
    // The lines are 一二 and “三, although the limit had room for the quotation mark on the first.
    EXPECT_DOUBLE_EQ(quoted.width, std::max(widthOf(U"一二", a), widthOf(U"“三", a)));
    // Latin words inside Chinese text stay whole.
    const TextExtent mixed = FontText::measure(U"中文word", a, widthOf(U"中文wor", a), 0);
    // The limit is one letter short of the whole text, so word moves down in one piece instead of
    // leaving its d behind.
    EXPECT_DOUBLE_EQ(mixed.height, 2 * line);
    EXPECT_DOUBLE_EQ(mixed.width, std::max(widthOf(U"中文", a), widthOf(U"word", a)));
}

TEST(FontTextTest, TheHeightLimitKeepsTheLinesThatFitAndAlwaysTheFirst) {
    const TextAttributes a = attributes();
    const double line = lineHeight(a);
    // Two and a half lines of room keep two whole lines; the third is dropped, not cut.
    EXPECT_DOUBLE_EQ(FontText::measure(U"a\nb\nc", a, 0, 2.5 * line).height, 2 * line);
    // Less than one line of room still gives the first line.
    EXPECT_DOUBLE_EQ(FontText::measure(U"a\nb\nc", a, 0, 0.5 * line).height, line);
    // An exact fit must not lose its last line to rounding.
    EXPECT_DOUBLE_EQ(FontText::measure(U"a\nb\nc", a, 0, 3 * line).height, 3 * line);
}

TEST(FontTextTest, DrawingIsPremultipliedTopRowFirstAndAlignedWithinTheWidth) {
    TextAttributes a = attributes(20);
    // Red at half alpha: premultiplied, a fully covered pixel holds about 128 in both red and
    // alpha.
    a.color = {1.0f, 0.0f, 0.0f, 0.5f};
    Bitmap left(100, 60);
    draw(left, U"I", a, host::TextDrawingMode::Fill, 0, 0, 100, 30);
    const std::vector<int> box = left.inkBox();
    ASSERT_GE(box[0], 0);
    EXPECT_LT(box[1], 20);
    EXPECT_LT(box[3], 30); // the top line, near the top rows
    int maxAlpha = 0;
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x) {
            const std::uint8_t* p = left.at(x, y);
            EXPECT_EQ(p[0], p[3]); // premultiplied red
            EXPECT_EQ(p[1], 0);
            maxAlpha = std::max<int>(maxAlpha, p[3]);
        }
    // The strongest pixel lies fully inside the stem: 0.5 of 255 is 127.5, and 2 allows for
    // rounding.
    EXPECT_NEAR(maxAlpha, 128, 2);

    a.paragraph.alignment = host::TextAlignment::Right;
    Bitmap right(100, 60);
    draw(right, U"I", a, host::TextDrawingMode::Fill, 0, 20, 100, 30);
    const std::vector<int> rbox = right.inkBox();
    // Aligned to the right of the 100-pixel width, the letter has to sit in the last 20 columns.
    EXPECT_GT(rbox[0], 80);
    EXPECT_NEAR(rbox[2], box[2] + 20, 1); // moved down with y

    // Glyphs past the bitmap are cut, never written outside it.
    Bitmap tiny(3, 3);
    // Starts 5 pixels left of and above the bitmap and runs on past its 3 columns, so glyphs cross
    // its edges.
    draw(tiny, U"WWW", a, host::TextDrawingMode::Fill, -5, -5, 100, 100);
}

TEST(FontTextTest, StrokeOutlinesTheGlyphsByItsWidthInPercentOfTheSize) {
    TextAttributes a = attributes(80);
    a.strokeColor = {0.0f, 0.0f, 1.0f, 1.0f};
    Bitmap none(160, 140);
    draw(none, U"H", a, host::TextDrawingMode::Stroke, 20, 10, 120, 120);
    EXPECT_EQ(none.inkBox()[0], -1); // no stroke width, nothing drawn

    Bitmap fill(160, 140);
    // The filled letter at the same place is the reference that the outline is measured against.
    draw(fill, U"H", a, host::TextDrawingMode::Fill, 20, 10, 120, 120);
    a.strokeWidth = 5.0; // 4 pixels at 80 points: 2 on each side of the outline
    Bitmap stroke(160, 140);
    draw(stroke, U"H", a, host::TextDrawingMode::Stroke, 20, 10, 120, 120);
    const std::vector<int> f = fill.inkBox();
    const std::vector<int> s = stroke.inkBox();
    // The outline is centred on the glyph's edge, so its box grows by about 2 pixels on each of
    // the four sides; 1 allows for smoothed edges.
    EXPECT_NEAR(f[0] - s[0], 2, 1);
    EXPECT_NEAR(s[1] - f[1], 2, 1);
    EXPECT_NEAR(f[2] - s[2], 2, 1);
    EXPECT_NEAR(s[3] - f[3], 2, 1);

    // Outline only: the middle of the H's left stem stays empty.
    const int midY = (f[2] + f[3]) / 2;
    // Walks right along the middle row from the letter's left edge until the first empty pixel, so
    // stemEnd is one past the run of ink.
    int stemEnd = f[0];
    while (fill.at(stemEnd, midY)[3] > 0)
        ++stemEnd;
    // The outline takes about 2 pixels inwards from either side, so the run must be wider than 6
    // for its middle to lie clear of both.
    ASSERT_GT(stemEnd - f[0], 6);
    EXPECT_EQ(stroke.at((f[0] + stemEnd) / 2, midY)[3], 0);
    // This column is the glyph's own left edge, on which the outline is centred, so it must hold
    // ink.
    const std::uint8_t* edge = stroke.at(f[0], midY);
    EXPECT_GT(edge[3], 0);
    EXPECT_EQ(edge[2], edge[3]); // premultiplied blue
}
