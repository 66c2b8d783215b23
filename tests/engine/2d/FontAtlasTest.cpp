/*
 * Checks how glyphs get from a font into the texture pages of an atlas, and how atlases are shared
 * and let go. Some tests build atlases of their own through atlasOf, ask for characters with
 * prepareLetterDefinitions and read the placement back with letter, while counted GL uploads and a
 * stored picture show what reached the texture. Others go through the registry, where reference
 * counts decide whether an atlas stays cached, is reset or goes away. An atlas from atlasOf
 * belongs to the test, which has to release it at the end.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFreeType.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "renderer/Texture2D.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

using gx::FontAtlas;
using gx::FontAtlasRegistry;
using gx::FontFreeType;
using gx::GlyphBitmap;
using gx::GlyphCollection;
using gx::LetterDefinition;
using testsupport::GLCallCounter;

namespace {

class FontAtlasTest : public FontGLTest {
protected:
    // An atlas of its own (the caller's reference), not the registry's.
    FontAtlas* atlasOf(float size, float outline = 0.0f, bool distanceField = false) {
        FontFreeType* font = FontFreeType::create(fonttest::kDejaVu, size, GlyphCollection::DYNAMIC, "",
                                                  distanceField, outline);
        // A font that could not be created gives a null atlas, which callers have to check before
        // use.
        return font ? font->createFontAtlas() : nullptr;
    }

    static LetterDefinition letter(FontAtlas* atlas, char32_t c) {
        LetterDefinition d;
        // A marker: if -1 is still there after the lookup, the character was not in the atlas and
        // the output was left alone.
        d.xAdvance = -1;
        atlas->getLetterDefinitionForChar(c, d);
        return d;
    }

    static gx::TTFConfig config(float size, int outline = 0, bool distanceField = false) {
        gx::TTFConfig c;
        c.fontFilePath = fonttest::kDejaVu;
        c.fontSize = size;
        c.outlineSize = outline;
        c.distanceFieldEnabled = distanceField;
        return c;
    }
};

// Many distinct characters: Latin, Latin-1, Greek and Cyrillic letters.
std::u32string manyCharacters() {
    // The four ranges do not overlap, so the text holds 94 + 192 + 57 + 64 = 407 different
    // characters, enough to fill several pages at size 48.
    std::u32string text;
    for (char32_t c = 0x21; c < 0x7f; ++c)
        text += c;
    for (char32_t c = 0xc0; c < 0x180; ++c)
        text += c;
    for (char32_t c = 0x391; c < 0x3ca; ++c)
        text += c;
    for (char32_t c = 0x410; c < 0x450; ++c)
        text += c;
    return text;
}

} // namespace

TEST_F(FontAtlasTest, OnlyNewCharactersAreRenderedEachInOneBandUpload) {
    FontAtlas* atlas = atlasOf(20);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), gx::PixelFormat::A8);

    // Creating the atlas may upload too, so the counter starts again here and sees only the work
    // for the two letters.
    GLCallCounter::reset();
    EXPECT_TRUE(atlas->prepareLetterDefinitions(U"AB"));
    EXPECT_EQ(GLCallCounter::count("glTexSubImage2D"), 1);
    GLCallCounter::reset();
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"BAAB")) << "nothing new";
    EXPECT_EQ(GLCallCounter::count("glTexSubImage2D"), 0);

    EXPECT_TRUE(atlas->prepareLetterDefinitions(U" C\u200b"));
    const LetterDefinition a = letter(atlas, U'A'), b = letter(atlas, U'B'), c = letter(atlas, U'C');
    const LetterDefinition space = letter(atlas, U' '), zeroWidth = letter(atlas, U'\u200b');
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.u, 0.0f);
    EXPECT_EQ(b.u, a.width + 1.0f) << "one pixel between cells";
    EXPECT_TRUE(space.valid) << "a space advances";
    EXPECT_EQ(space.width, 0.0f);
    EXPECT_GT(space.xAdvance, 0);
    EXPECT_FALSE(zeroWidth.valid) << "neither a bitmap nor an advance";
    // Example with cells 15 wide: A is at 0, B at 16, and the pen then stands at 32. The space has
    // no width but still takes its one-pixel gap, so C lands at 33. The zero-width character takes
    // no room at all.
    EXPECT_EQ(c.u, b.u + b.width + 1.0f + 1.0f) << "the space moved the pen one pixel";
    EXPECT_EQ(letter(atlas, U'Z').xAdvance, -1) << "an unknown character leaves the output alone";

    // The cell grows by the edge extend around the glyph's box.
    const GlyphBitmap glyph = static_cast<FontFreeType*>(atlas->getFont())->getGlyphBitmap(U'A');
    // One pixel of edge on the left and one on the right: the cell is 2 wider than the glyph, and
    // its offset moves 1 to the left so that the glyph itself stays in place.
    EXPECT_EQ(a.width, glyph.rect.size.width + 2);
    EXPECT_EQ(a.offsetX, glyph.rect.origin.x - 1);
    atlas->release();
}

TEST_F(FontAtlasTest, RowsEndAtThePageEdgeAndPagesWhenALineNoLongerFits) {
    FontAtlas* atlas = atlasOf(48);
    ASSERT_NE(atlas, nullptr);
    const std::u32string text = manyCharacters();
    GLCallCounter::reset();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    const int pages = int(atlas->getPageCount());
    ASSERT_GE(pages, 3);
    EXPECT_EQ(GLCallCounter::count("glTexSubImage2D"), pages) << "the rest of each full page, then one band";

    // Cells in placement order (text order); rows and pages follow from them.
    std::vector<LetterDefinition> cells;
    for (char32_t c : text) {
        // Characters without a bitmap have no cell, and would upset the comparison of neighbours
        // below.
        const LetterDefinition d = letter(atlas, c);
        if (d.valid && d.width > 0)
            cells.push_back(d);
    }
    const float lineHeight = atlas->getLineHeight();
    float rowBottom = 0;
    for (size_t i = 1; i < cells.size(); ++i) {
        const LetterDefinition& prev = cells[i - 1];
        const LetterDefinition& cur = cells[i];
        ASSERT_LE(cur.u + cur.width, 512.0f);
        // Takes in prev only, so a new row's first cell is not counted when the old row is
        // checked; after the reset to 0 it comes in as prev in the next round.
        rowBottom = std::max(rowBottom, prev.v + prev.height);
        // Same page and same v mean the same row. Past this line, cur is the first cell of a new
        // row or page and prev the last cell of the old one.
        if (cur.textureId == prev.textureId && cur.v == prev.v)
            continue;
        EXPECT_EQ(cur.u, 0.0f);
        // Example: with prev ending at 500 and cur 20 wide, 500 + 1 + 20 = 521 is past 512, so the
        // break was due.
        EXPECT_GT(prev.u + prev.width + 1.0f + cur.width, 512.0f)
            << "the row ended only when full, cell " << i;
        if (cur.textureId == prev.textureId) {
            EXPECT_GE(cur.v, rowBottom - 2.0f) << "the next row starts below the tallest cell";
            EXPECT_LT(cur.v + lineHeight + 2.0f, 512.0f) << "a row starts only while a line still fits";
        } else {
            EXPECT_EQ(cur.textureId, prev.textureId + 1);
            EXPECT_EQ(cur.v, 0.0f);
            // The sum comes to rowBottom + lineHeight + 2: with a lowest edge of 460 and a line
            // height of 57 it is 519, so no further row fits.
            EXPECT_GE(prev.v + (rowBottom - prev.v) + lineHeight + 2.0f, 510.0f)
                << "a page ends only when the next line would not fit";
        }
        rowBottom = 0;
    }
    atlas->release();
}

TEST_F(FontAtlasTest, PlacementIsInPointsWhileOffsetsAndAdvancesStayInPixels) {
    // Both atlases render at 20 pixels: size 20 at factor 1, and size 10 at factor 2. Each has to
    // be filled under the factor it was created with, so the factor is set back between the two
    // prepare calls.
    FontAtlas* pixels = atlasOf(20);
    director->setContentScaleFactor(2.0f);
    FontAtlas* points = atlasOf(10);
    ASSERT_TRUE(pixels && points);
    points->prepareLetterDefinitions(U"WAg");
    director->setContentScaleFactor(1.0f);
    pixels->prepareLetterDefinitions(U"WAg");
    for (char32_t c : {U'W', U'A', U'g'}) {
        // For a cell 16 pixels wide with an advance of 14, q holds a width of 8 but the same
        // advance of 14.
        const LetterDefinition p = letter(pixels, c), q = letter(points, c);
        EXPECT_EQ(q.u * 2, p.u);
        EXPECT_EQ(q.width * 2, p.width);
        EXPECT_EQ(q.height * 2, p.height);
        EXPECT_EQ(q.offsetX, p.offsetX);
        EXPECT_EQ(q.offsetY, p.offsetY);
        EXPECT_EQ(q.xAdvance, p.xAdvance);
    }
    pixels->release();
    points->release();
}

TEST_F(FontAtlasTest, OutlinedAndDistanceFieldAtlasesMakeRoomAroundEachGlyph) {
    FontAtlas* plain = atlasOf(30);
    FontAtlas* outlined = atlasOf(30, 2.0f);
    FontAtlas* field = atlasOf(30, 0.0f, true);
    ASSERT_TRUE(plain && outlined && field);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), gx::PixelFormat::AI88);
    // An outline of 2 adds 2 pixels above and 2 below, hence 4.
    EXPECT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 4.0f);
    field->prepareLetterDefinitions(U"H");
    FontFreeType* fieldFont = static_cast<FontFreeType*>(field->getFont());
    const GlyphBitmap glyph = fieldFont->getGlyphBitmap(U'H');
    const LetterDefinition h = letter(field, U'H');
    // The spread is 3 and the edge 1 on each side: the cell is 6 + 2 wider, and its offset 3 + 1
    // further left.
    EXPECT_EQ(h.width, glyph.rect.size.width + 6 + 2) << "the field's spread on both sides and the edge";
    EXPECT_EQ(h.offsetX, glyph.rect.origin.x - 3 - 1);
    plain->release();
    outlined->release();
    field->release();
}

TEST_F(FontAtlasTest, PagesShowTheGlyphsThatWereUploaded) {
    // Plain, outlined and distance-field pages of one text, each drawn from its GL texture
    // (so the band uploads are what is seen), top 96 rows of each page side by side.
    const std::u32string text = U"Vostel fonts: AVA gjq 0123";
    std::vector<FontAtlas*> atlases = {atlasOf(28), atlasOf(28, 2.0f), atlasOf(28, 0.0f, true)};
    for (FontAtlas* atlas : atlases) {
        ASSERT_NE(atlas, nullptr);
        // The first nine characters go in by themselves, so the second call adds to a row already
        // in use. The picture then also shows whether the later upload leaves the earlier glyphs
        // intact.
        atlas->prepareLetterDefinitions(text.substr(0, 9));
        atlas->prepareLetterDefinitions(text);
    }
    // Shown as red for the first byte of AI88 pages (outline) and cyan for the alpha.
    host::Pixels view;
    view.width = 512;
    view.height = 96 * 3;
    // Without blending the frame takes the texture's own values, alpha included, which the view
    // below is made from.
    glDisable(GL_BLEND);
    for (size_t i = 0; i < atlases.size(); ++i) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The page's top edge meets the top of the 640-high frame, so the crop of the first 96
        // rows holds the first rows of the page. The pages are drawn one after another at the same
        // place and appended to the view in the order of atlases.
        atlases[i]->getTexture(0)->drawInRect(gx::Rect(0, 640 - 512, 512, 512));
        const host::Pixels page = testsupport::crop(readPixels(), 0, 0, 512, 96);
        for (size_t p = 0; p < page.rgba.size(); p += 4)
            view.rgba.insert(view.rgba.end(), {page.rgba[p], page.rgba[p + 3], page.rgba[p + 3], 255});
    }
    EXPECT_TRUE(testsupport::matchesGolden(view, "fonts/atlas-pages", {8, 40}));
    for (FontAtlas* atlas : atlases)
        atlas->release();
}

TEST_F(FontAtlasTest, TheRegistrySharesAtlasesByKey) {
    struct Case {
        gx::TTFConfig a, b;
        bool shared;
        const char* why;
    } cases[] = {
        {config(20), config(20.004f), true, "both sizes show as 20.00"},
        {config(20), config(21), false, "another size"},
        {config(20, 1), config(20, 0, true), false, "outline and distance field differ"},
        {config(20, 1, true), config(20, 1), true, "an outline turns the distance field off"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontAtlasRegistry::keyForTTF(c.a) == FontAtlasRegistry::keyForTTF(c.b), c.shared) << c.why;
        EXPECT_EQ(FontAtlasRegistry::getFontAtlasTTF(c.a) == FontAtlasRegistry::getFontAtlasTTF(c.b),
                  c.shared)
            << c.why;
    }
    // The key is made of the distance-field mark, the size with two decimals, the outline and the
    // path; 20.004 therefore falls on the same key as 20.
    EXPECT_EQ(FontAtlasRegistry::keyForTTF(config(20, 0, true)),
              "df 20.00 0 " + std::string(fonttest::kDejaVu));
    gx::TTFConfig missing = config(20);
    missing.fontFilePath = "missing.ttf";
    EXPECT_EQ(FontAtlasRegistry::getFontAtlasTTF(missing), nullptr);
}

TEST_F(FontAtlasTest, ReleasingKeepsAnAtlasCachedWhileSomeoneElseHoldsIt) {
    FontAtlas* atlas = FontAtlasRegistry::getFontAtlasTTF(config(20));
    ASSERT_NE(atlas, nullptr);
    // Now there are two references, the registry's and the label's. The first release leaves one
    // and keeps the entry; the second takes the last one.
    atlas->retain(); // a label's reference
    EXPECT_TRUE(FontAtlasRegistry::releaseFontAtlas(atlas));
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
    EXPECT_EQ(FontAtlasRegistry::getFontAtlasTTF(config(20)), atlas) << "still cached";

    EXPECT_TRUE(FontAtlasRegistry::releaseFontAtlas(atlas)) << "the registry's own, the last";
    // Objects still waiting in the release pool could keep the font data alive, so the pool is
    // emptied before the count is read.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FontFreeType::getSharedFontDataCount(), 0u) << "atlas and font are gone";
    EXPECT_FALSE(FontAtlasRegistry::releaseFontAtlas(nullptr));
    FontAtlas* own = atlasOf(12);
    EXPECT_FALSE(FontAtlasRegistry::releaseFontAtlas(own)) << "not the registry's";
    own->release();
}

TEST_F(FontAtlasTest, PurgeResetsAtlasesInUseAndTellsTheirLabels) {
    FontAtlas* used = FontAtlasRegistry::getFontAtlasTTF(config(48, 1));
    ASSERT_NE(used, nullptr);
    // Stands for a label that still uses the atlas. The size 30 atlas below gets no such
    // reference, so the purge drops it without an event.
    used->retain();
    const float lineHeight = used->getLineHeight();
    used->prepareLetterDefinitions(manyCharacters());
    ASSERT_GT(used->getPageCount(), 1u);
    ASSERT_NE(FontAtlasRegistry::getFontAtlasTTF(config(30)), nullptr);

    std::vector<std::pair<std::string, void*>> heard;
    auto record = [&](gx::EventCustom* event) {
        heard.emplace_back(event->getEventName(), event->getUserData());
    };
    gx::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addCustomEventListener(FontAtlas::EVENT_PURGE_FONTATLAS, record);
    dispatcher->addCustomEventListener(FontAtlas::EVENT_RESET_FONTATLAS, record);

    FontAtlasRegistry::purgeCachedData();
    ASSERT_EQ(heard.size(), 2u) << "only the atlas still in use is reset";
    // The purge event comes before the reset event, and both carry the atlas as user data, so a
    // listener can tell whether its own atlas is meant.
    EXPECT_EQ(heard[0], std::make_pair(std::string("__gx_PURGE_FONTATLAS"), static_cast<void*>(used)));
    EXPECT_EQ(heard[1], std::make_pair(std::string("__gx_RESET_FONTATLAS"), static_cast<void*>(used)));
    EXPECT_EQ(used->getPageCount(), 1u);
    EXPECT_TRUE(used->getLetterDefinitions().empty());
    EXPECT_EQ(used->getLineHeight(), lineHeight) << "the outline is counted once after a reset";
    EXPECT_EQ(used->getReferenceCount(), 1u) << "the registry gave up its reference";
    EXPECT_TRUE(used->prepareLetterDefinitions(U"A"));
    used->release();
}

TEST_F(FontAtlasTest, AddingAPageReleasesThePageItReplaces) {
    FontAtlas* atlas = atlasOf(12);
    ASSERT_NE(atlas, nullptr);
    gx::Texture2D* first = atlas->getTexture(0);
    ASSERT_NE(first, nullptr);
    first->retain(); // watched
    // Others may hold the page as well, so later counts are compared with this value and not with
    // a fixed number.
    const unsigned int held = first->getReferenceCount();
    auto* second = new gx::Texture2D();
    atlas->addTexture(second, 0);
    EXPECT_EQ(atlas->getTexture(0), second);
    EXPECT_EQ(first->getReferenceCount(), held - 1) << "the replaced page is let go";
    // One reference is the test's from new, the other the atlas's. The atlas does not take over
    // the caller's, so the test still has to release second at the end.
    EXPECT_EQ(second->getReferenceCount(), 2u);
    atlas->addTexture(second, 0); // the same page again holds it once
    EXPECT_EQ(second->getReferenceCount(), 2u);
    atlas->addTexture(nullptr, 0);
    EXPECT_EQ(atlas->getTexture(0), second);
    atlas->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
    first->release();
}
