/*
 * Checks glyph bitmaps, metrics, kerning, outlines, distance maps and file sharing of FontFreeType
 * against real font files, with FreeType itself or hand-computed values as the reference. Fonts
 * come from makeFont and belong to the current release pool, so a test that watches a font die
 * first retains it, clears the pool and then releases it. The tests share two pieces of global
 * state: the count of loaded font files, which the lifetime tests expect to return to zero, and
 * the director's content scale factor, which is set before a font is made and put back to 1
 * afterwards.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "2d/FontFreeType.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using gx::FontFreeType;
using gx::GlyphBitmap;
using gx::GlyphCollection;

namespace {

// Hands back what create returns, null included, so callers check the result first. The font is
// not retained here: it lives until the pool is cleared unless the test retains it.
FontFreeType* makeFont(const std::string& file, float size, float outline = 0.0f,
                       bool distanceField = false) {
    return FontFreeType::create(file, size, GlyphCollection::DYNAMIC, "", distanceField, outline);
}

// FreeType's own answer for a glyph at a pixel size, as the reference.
struct Reference {
    // Whole pixels, with bearingY measured upward from the baseline to the top row.
    long width, height, bearingX, bearingY, advance;
    // One coverage byte a pixel, rows packed with no padding, so it compares directly with
    // pixelsOf.
    std::vector<unsigned char> pixels;
};

// Opens a library and face of its own, so nothing is shared with the font under test. On failure
// everything stays zero and pixels stays empty, which makes the caller's comparison fail instead
// of reading unset values.
Reference referenceGlyph(const char* file, int pixelSize, FT_ULong code) {
    FT_Library library;
    FT_Face face;
    Reference r{};
    if (FT_Init_FreeType(&library) != 0)
        return r;
    if (FT_New_Face(library, file, 0, &face) == 0) {
        // Sizes are in 1/64 point, and at 72 dots an inch a point is one pixel: 20 pixels are
        // passed as 1280.
        FT_Set_Char_Size(face, pixelSize * 64, pixelSize * 64, 72, 72);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            // Metrics are in 1/64 pixel too. The shift rounds down, also below zero: a bearing of
            // -32 gives -1, where a division by 64 would give 0.
            r = {long(slot->bitmap.width),        long(slot->bitmap.rows),
                 slot->metrics.horiBearingX >> 6, slot->metrics.horiBearingY >> 6,
                 slot->metrics.horiAdvance >> 6,  {}};
            // Rows lie pitch bytes apart, which may exceed the width, so only the first width
            // bytes of each are kept. The copy has to happen before FT_Done_Face, which frees the
            // slot and its bitmap.
            for (long y = 0; y < r.height; ++y)
                r.pixels.insert(r.pixels.end(), slot->bitmap.buffer + y * slot->bitmap.pitch,
                                slot->bitmap.buffer + y * slot->bitmap.pitch + r.width);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return r;
}

// Copies the pixels out on the assumption that rows are packed. An outlined glyph has two bytes a
// pixel and needs bytesPerPixel 2 to be copied whole.
std::vector<unsigned char> pixelsOf(const GlyphBitmap& glyph, int bytesPerPixel = 1) {
    return std::vector<unsigned char>(glyph.data, glyph.data + glyph.width * glyph.height * bytesPerPixel);
}

using FontFreeTypeTest = FontGLTest;

} // namespace

TEST_F(FontFreeTypeTest, GlyphsAndMetricsAreThoseOfTheFaceAtThePixelSize) {
    struct Case {
        float fontSize;
        float scale;
        int pixels;
    } cases[] = {
        {20.0f, 1.0f, 20}, {12.0f, 2.0f, 24}, // points times the content scale factor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        // Set before the font is made: 12 points at factor 2 must then give the same glyphs as
        // FreeType at 24 pixels.
        director->setContentScaleFactor(c.scale);
        FontFreeType* font = makeFont(fonttest::kDejaVu, c.fontSize);
        ASSERT_NE(font, nullptr);
        for (char32_t code : {U'A', U'g', U'j'}) {
            const Reference r = referenceGlyph(fonttest::kDejaVu, c.pixels, code);
            const GlyphBitmap glyph = font->getGlyphBitmap(code);
            ASSERT_NE(glyph.data, nullptr);
            EXPECT_EQ(glyph.width, r.width);
            EXPECT_EQ(glyph.height, r.height);
            EXPECT_EQ(glyph.rect.origin.x, float(r.bearingX));
            EXPECT_EQ(glyph.rect.origin.y, float(-r.bearingY)) << "origin y points down from the baseline";
            EXPECT_EQ(glyph.xAdvance, int(r.advance));
            EXPECT_EQ(pixelsOf(glyph), r.pixels);
        }
        EXPECT_GT(font->getFontAscender(), c.pixels / 2);
        EXPECT_GT(font->getFontMaxHeight(), font->getFontAscender());
    }
    director->setContentScaleFactor(1.0f);
}

TEST_F(FontFreeTypeTest, KerningBelongsToTheSecondLetterOfEachPair) {
    FontFreeType* dejaVu = makeFont(fonttest::kDejaVu, 40);
    ASSERT_NE(dejaVu, nullptr);
    const int av = dejaVu->getKerningForPair(U'A', U'V');
    EXPECT_LT(av, 0) << "DejaVu Sans kerns A and V together";
    const std::vector<int> kernings = dejaVu->getHorizontalKerningForText(U"AVA");
    // One entry a letter, each holding the adjustment towards the letter before it. The first
    // letter has none before it and gets 0, so "AVA" gives 0, then the pair AV, then the pair VA.
    EXPECT_EQ(kernings, (std::vector<int>{0, av, dejaVu->getKerningForPair(U'V', U'A')}));
    EXPECT_EQ(dejaVu->getHorizontalKerningForText(U"A"), std::vector<int>{0});
    EXPECT_TRUE(dejaVu->getHorizontalKerningForText(U"").empty());

    FontFreeType* withoutKerning = makeFont(fonttest::kMicroHei, 40);
    ASSERT_NE(withoutKerning, nullptr);
    // A face without kerning for the pair still yields an entry for each letter, so the result can
    // be indexed by letter.
    EXPECT_EQ(withoutKerning->getHorizontalKerningForText(U"AV"), (std::vector<int>{0, 0}));
}

TEST_F(FontFreeTypeTest, FontsOfOneFileShareItsBytesUntilTheLastGoes) {
    ASSERT_EQ(FontFreeType::getSharedFontDataCount(), 0u);
    FontFreeType* small = makeFont(fonttest::kDejaVu, 10);
    FontFreeType* large = makeFont(fonttest::kDejaVu, 30);
    ASSERT_TRUE(small && large);
    small->retain();
    large->retain();
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 1u);
    // Drops the pool's references and leaves the ones retained above, so each release below
    // destroys its font at once and the count can be read straight after it.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    small->release();
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 1u);
    EXPECT_NE(large->getGlyphBitmap(U'x').data, nullptr) << "the other face still reads the bytes";
    large->release();
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 0u);

    EXPECT_EQ(makeFont("no-such-font.ttf", 10), nullptr);
}

// A soft restart shuts the library down while a font of the old game lives on; the new game
// reads the same file again. The old font going must not free the bytes the new one reads.
TEST_F(FontFreeTypeTest, AFontOfTheGameBeforeARestartLeavesTheNewGamesBytesAlone) {
    FontFreeType* old = makeFont(fonttest::kDejaVu, 20);
    ASSERT_NE(old, nullptr);
    old->retain();
    // The old font is still alive here, so the file loaded next is a new entry that the old font
    // has no share in.
    FontFreeType::shutdownFreeType();
    FontFreeType* fresh = makeFont(fonttest::kDejaVu, 20);
    ASSERT_NE(fresh, nullptr);
    fresh->retain();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    old->release();
    // Were the old font to give up a share in the new entry, the count would already be 0 here.
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 1u);
    EXPECT_NE(fresh->getGlyphBitmap(U'x').data, nullptr);
    fresh->release();
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 0u);
}

// A size past the largest glyph an atlas holds, or past what converts to FreeType's fixed
// point, makes no font.
TEST_F(FontFreeTypeTest, ASizePastTheLargestGlyphMakesNoFont) {
    // NaN needs its own case because every ordered comparison with it is false, so a plain "larger
    // than the limit" test would let it through.
    for (float size : {-1.0f, 1e12f, std::numeric_limits<float>::infinity(), std::nanf("")})
        EXPECT_EQ(makeFont(fonttest::kDejaVu, size), nullptr) << size;
    // Zero is accepted, unlike the sizes above.
    EXPECT_NE(makeFont(fonttest::kDejaVu, 0.0f), nullptr);
    // Destroys the zero-sized font. The count of 0 then also shows that the refused sizes left no
    // file bytes behind.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 0u);
}

// A scene released after the engine's reset (a transition cut short by the end of the program)
// still holds outlined fonts: the shutdown frees their strokers, which the leak check verifies.
TEST_F(FontFreeTypeTest, AnOutlinedFontOutlivingTheLibraryLeavesNothingBehind) {
    FontFreeType* outlined = makeFont(fonttest::kDejaVu, 20, 2.0f);
    ASSERT_NE(outlined, nullptr);
    outlined->retain();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The order matters: the library goes first and the font second, the reverse of a normal
    // teardown.
    FontFreeType::shutdownFreeType();
    outlined->release();
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 0u);
}

TEST_F(FontFreeTypeTest, AnOutlineSurroundsTheGlyphInTheFirstByteOfEachPixel) {
    FontFreeType* plain = makeFont(fonttest::kDejaVu, 30);
    FontFreeType* outlined = makeFont(fonttest::kDejaVu, 30, 2.0f);
    ASSERT_TRUE(plain && outlined);
    const GlyphBitmap glyph = plain->getGlyphBitmap(U'O');
    const std::vector<unsigned char> glyphPixels = pixelsOf(glyph);
    const GlyphBitmap composed = outlined->getGlyphBitmap(U'O');
    ASSERT_NE(composed.data, nullptr);
    // A 2 pixel outline adds 2 pixels on both sides, hence at least 4 in each direction.
    EXPECT_GE(composed.width, glyph.width + 4);
    EXPECT_GE(composed.height, glyph.height + 4);
    EXPECT_EQ(composed.rect.size.width, float(composed.width));
    // The outline widens the picture but not the pen's step, so outlined text keeps the spacing of
    // plain text.
    EXPECT_EQ(composed.xAdvance, glyph.xAdvance);

    // The glyph channel holds the plain glyph, placed by the two boxes' difference.
    const long dx = long(glyph.rect.origin.x - composed.rect.origin.x);
    // Rows from the composed top to the glyph's top, as a number of zero or less. The composed
    // origin y is offset by the outline size, so 2 minus it is the top above the baseline. With a
    // plain top of 22 and a composed origin of -22, dy is 22 - 24 = -2, and composed row 2 is
    // glyph row 0.
    const long dy = long(-glyph.rect.origin.y) - long(2.0f - composed.rect.origin.y);
    ASSERT_GE(dx, 0);
    ASSERT_LE(dy, 0);
    long ringPixels = 0;
    for (long y = 0; y < composed.height; ++y) {
        for (long x = 0; x < composed.width; ++x) {
            // Two bytes a pixel: the outline's coverage first, the glyph's own second.
            const unsigned char* p = composed.data + 2 * (y * composed.width + x);
            const long gx = x - dx, gy = y + dy;
            const bool inGlyph = gx >= 0 && gx < glyph.width && gy >= 0 && gy < glyph.height;
            // Outside the plain glyph's box the second byte must be 0, so the outline never leaks
            // into the glyph channel.
            ASSERT_EQ(p[1], inGlyph ? glyphPixels[size_t(gy * glyph.width + gx)] : 0) << x << "," << y;
            // Counts pixels that are fully outline and not glyph at all; soft edge pixels are left
            // out.
            if (p[0] == 255 && p[1] == 0)
                ++ringPixels;
        }
    }
    EXPECT_GT(ringPixels, composed.width) << "a solid border lies outside the glyph";

    // A space has nothing to outline: no pixels and no owned buffer, yet it still moves the pen.
    const GlyphBitmap space = outlined->getGlyphBitmap(U' ');
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.owned, nullptr);
    EXPECT_GT(space.xAdvance, 0);

    director->setContentScaleFactor(2.0f);
    // The outline scales with the content factor just as the size does: 1 at factor 2 becomes 2.
    FontFreeType* doubled = makeFont(fonttest::kDejaVu, 15, 1.0f);
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->getOutlineSize(), 2.0f);
    director->setContentScaleFactor(1.0f);
}

TEST_F(FontFreeTypeTest, TheDistanceMapMeasuresSixteenStepsAPixelFromTheEdge) {
    // A crisp 10 x 10 square: its edge runs along pixel borders.
    const std::vector<unsigned char> square(100, 255);
    // The map adds a 3 pixel margin on each side, 10 + 6 = 16, so the square covers columns and
    // rows 3 to 12.
    const std::vector<unsigned char> map = FontFreeType::makeDistanceMap(square.data(), 10, 10);
    ASSERT_EQ(map.size(), 16u * 16u);
    auto at = [&](int x, int y) { return int(map[size_t(y * 16 + x)]); };
    struct Case {
        int x, y, value;
        const char* where;
    } cases[] = {
        {3, 8, 136, "first pixel inside: half a pixel in"},
        {2, 8, 120, "first pixel outside: half a pixel out"},
        {1, 8, 104, "one and a half pixels out"},
        {8, 4, 136 + 16, "second row inside"},
        {0, 0, 71, "the corner: 3.54 pixels from the square's corner"},
        {7, 7, 128 + 16 * 4 + 8, "four and a half pixels in"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.value) << c.where;
}

TEST_F(FontFreeTypeTest, AFaceWithOnlyAGB2312MapIsReadByGbkCode) {
    testsupport::TempFolder folder;
    // Glyph numbers of the Unicode face for the two characters and a Latin letter.
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, fonttest::kMicroHei, 0, &face), 0);
    // Glyph numbers are plain integers that stay valid for the file after this face is closed. The
    // rebuilt font keeps the same glyphs and reaches them by other codes.
    const auto zhong = std::uint16_t(FT_Get_Char_Index(face, 0x4e2d));
    const auto wen = std::uint16_t(FT_Get_Char_Index(face, 0x6587));
    const auto a = std::uint16_t(FT_Get_Char_Index(face, 'A'));
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const std::string gb = folder / "gb2312.ttf";
    fonttest::writeFaceWithCmap(fonttest::kMicroHei, gb,
                                fonttest::cmapTable(3, 3, {{0xd6d0, zhong}, {0xcec4, wen}, {'A', a}}));
    FontFreeType* gbFont = makeFont(gb, 32);
    FontFreeType* unicodeFont = makeFont(fonttest::kMicroHei, 32);
    ASSERT_TRUE(gbFont && unicodeFont);
    EXPECT_EQ(gbFont->getEncoding(), std::uint32_t(FT_ENCODING_PRC));
    // Asked directly, a font takes codes of its face's own map, so the same character is 0xd6d0
    // for one and 0x4e2d for the other. Both lead to one glyph, and the pixels must agree.
    EXPECT_EQ(pixelsOf(gbFont->getGlyphBitmap(0xd6d0)), pixelsOf(unicodeFont->getGlyphBitmap(0x4e2d)));

    // Through the atlas the text's characters become GBK codes.
    gx::FontAtlas* gbAtlas = gbFont->createFontAtlas();
    gx::FontAtlas* unicodeAtlas = unicodeFont->createFontAtlas();
    // Both atlases get the same Unicode text and are later queried by Unicode characters, so the
    // conversion to GBK stays inside the atlas. The letter A has the same code in both.
    EXPECT_TRUE(gbAtlas->prepareLetterDefinitions(U"\u4e2d\u6587A"));
    EXPECT_TRUE(unicodeAtlas->prepareLetterDefinitions(U"\u4e2d\u6587A"));
    for (char32_t c : {U'\u4e2d', U'\u6587', U'A'}) {
        gx::LetterDefinition fromGb, fromUnicode;
        ASSERT_TRUE(gbAtlas->getLetterDefinitionForChar(c, fromGb)) << std::uint32_t(c);
        ASSERT_TRUE(unicodeAtlas->getLetterDefinitionForChar(c, fromUnicode));
        EXPECT_EQ(fromGb.width, fromUnicode.width) << std::uint32_t(c);
        EXPECT_EQ(fromGb.height, fromUnicode.height);
        EXPECT_EQ(fromGb.offsetY, fromUnicode.offsetY);
        EXPECT_EQ(fromGb.xAdvance, fromUnicode.xAdvance);
    }
    gbAtlas->release();
    unicodeAtlas->release();

    // Maps whose encoding FreeType does not know leave nothing to read characters by.
    const std::string unknown = folder / "unknown.ttf";
    fonttest::writeFaceWithCmap(fonttest::kMicroHei, unknown, fonttest::cmapTable(4, 0, {{'A', a}}));
    EXPECT_EQ(makeFont(unknown, 32), nullptr);
}

// Glyphs of embedded strikes come one, two, four or eight bits a pixel, in rows padded to
// whole bytes (TrueType bitmap tables and BDF fonts alike, from tests/support/font_writer.py):
// each becomes 8-bit coverage, a full level 255, read no further than FreeType's rows. An
// outline needs the glyph's outline, which a strike alone has not: no glyph, and no crash.
TEST_F(FontFreeTypeTest, GlyphsOfEveryStrikeDepthBecomeCoverage) {
    testsupport::TempFolder folder("font-strikes");
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/font_writer.py --strikes " + folder.path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream table(folder / "strikes.txt");
    std::string name;
    long width = 0, height = 0;
    int rows = 0;
    // Each record is a file name, a width, a height and then width times height levels. The loop
    // ends at the first record that does not parse.
    while (table >> name >> width >> height) {
        SCOPED_TRACE(name);
        ++rows;
        std::vector<unsigned char> expected(size_t(width * height));
        for (unsigned char& level : expected) {
            // Read through an int, because extracting into an unsigned char would take a single
            // digit character instead of the number.
            int value = 0;
            table >> value;
            level = static_cast<unsigned char>(value);
        }
        FontFreeType* font = makeFont(folder / name, 16);
        ASSERT_NE(font, nullptr);
        const GlyphBitmap glyph = font->getGlyphBitmap('A');
        ASSERT_NE(glyph.data, nullptr);
        // The sizes are asserted before the pixels, so a wrong size stops the test ahead of the
        // pixel comparison.
        ASSERT_EQ(glyph.width, width);
        ASSERT_EQ(glyph.height, height);
        EXPECT_EQ(pixelsOf(glyph), expected);
        // A BDF font holds bitmaps alone. Making the outlined font still succeeds; it is the glyph
        // request that comes back without data.
        if (name.find(".bdf") != std::string::npos) {
            FontFreeType* outlined = makeFont(folder / name, 16, 1.0f);
            ASSERT_NE(outlined, nullptr);
            EXPECT_EQ(outlined->getGlyphBitmap('A').data, nullptr);
        }
    }
    // Guards against a table that is empty or breaks off early, which would otherwise pass with
    // few or no strikes checked.
    EXPECT_EQ(rows, 8);
}
