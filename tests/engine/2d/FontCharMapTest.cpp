/*
 * Checks fonts whose letters are equal cells of one image, numbered row by row from a first
 * character. SetUp writes a 160 by 64 image into a temporary folder and makes that folder the
 * search path, so the tests name files without a path. Fonts are built directly, through the
 * registry and through a label. A grid that fits gives one letter per cell, and one that cannot
 * hold characters gives null.
 */
#include <algorithm>
#include <string>

#include "FontTestSupport.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontCharMap.h"
#include "2d/Label.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "renderer/Texture2D.h"
#include "support/TempFolder.h"

using gx::FontAtlas;
using gx::FontCharMap;
using gx::LetterDefinition;

namespace {

class FontCharMapTest : public FontGLTest {
protected:
    void SetUp() override {
        FontGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
        // With cells of 16 by 32 this image gives 160 / 16 = 10 columns and 64 / 32 = 2 rows, the
        // 20 cells the tests count on.
        textest::writeFile(folder / "digits.png", imgtest::encodePng(160, 64, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                                     textest::solid(160, 64, 1, 2, 3, 255)));
    }

    void TearDown() override {
        // Drops what was loaded from this test's folder, so that a later test, with a folder of
        // its own, does not get an image kept under the same name.
        gx::ResourceManager::destroyInstance();
        FontGLTest::TearDown();
    }

    testsupport::TempFolder folder;
};

} // namespace

TEST_F(FontCharMapTest, CellsHoldConsecutiveCodesRowByRow) {
    for (float scale : {1.0f, 2.0f}) {
        director->setContentScaleFactor(scale);
        FontCharMap* font = FontCharMap::create("digits.png", 16, 32, '0');
        ASSERT_NE(font, nullptr);
        FontAtlas* atlas = font->createFontAtlas();
        EXPECT_EQ(atlas->getLetterDefinitions().size(), 20u) << "10 columns, 2 rows";
        EXPECT_EQ(atlas->getLineHeight(), 32.0f);
        EXPECT_EQ(atlas->getTexture(0), font->getTexture());
        LetterDefinition colon, last;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(U':', colon)) << "code 58 begins the second row";
        EXPECT_EQ(colon.u, 0.0f);
        // At factor 2 placement and size are halved, v from 32 to 16 and the width from 16 to 8,
        // while the line height stays at 32.
        EXPECT_EQ(colon.v, 32 / scale);
        EXPECT_EQ(colon.width, 16 / scale);
        EXPECT_EQ(colon.height, 32 / scale);
        EXPECT_EQ(colon.xAdvance, 16) << "the advance stays in pixels";
        // 48 + 19 = 67 is the code of the last cell, in column 9, so u is 9 * 16 = 144. Code 68
        // would need a 21st cell.
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(char32_t(67), last));
        EXPECT_EQ(last.u, 144 / scale);
        EXPECT_FALSE(atlas->getLetterDefinitionForChar(char32_t(68), last));
        EXPECT_EQ(font->getHorizontalKerningForText(U"01"), std::vector<int>());
        atlas->release();
    }
    // The loop leaves the factor at 2, and the position checked below assumes 1.
    director->setContentScaleFactor(1.0f);

    // A grid that runs past the last code point keeps the cells up to it.
    FontCharMap* top = FontCharMap::create("digits.png", 16, 32, 0x10FFFF - 5);
    ASSERT_NE(top, nullptr);
    FontAtlas* topAtlas = top->createFontAtlas();
    EXPECT_EQ(topAtlas->getLetterDefinitions().size(), 6u);
    LetterDefinition last;
    EXPECT_TRUE(topAtlas->getLetterDefinitionForChar(char32_t(0x10FFFF), last));
    EXPECT_EQ(last.u, 80.0f);
    topAtlas->release();
}

// What cannot be a grid of characters makes no font and no label, with one log line: cells
// not above 0 or larger than the image, and first characters that are not code points (a
// counter from 2147483647 once overflowed after the first cell).
TEST_F(FontCharMapTest, GridsThatCannotHoldCharactersAreRefused) {
    // Each row breaks one rule and keeps the others, so a refusal points to that rule: 200 is
    // wider than 160, 65 is one pixel higher than 64, and 0x110000 is one past the last code
    // point.
    const struct {
        const char* name;
        int itemWidth, itemHeight, firstChar;
    } cases[] = {
        {"first character 2147483647", 16, 32, 2147483647},
        {"first character past the code points", 16, 32, 0x110000},
        {"negative first character", 16, 32, -2147483647 - 1},
        {"cells of no width", 0, 32, 48},
        {"cells of negative height", 16, -32, 48},
        {"cells wider than the image", 200, 32, 48},
        {"cells higher than the image", 16, 65, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same numbers go in twice, through a property list and a label here and straight into
        // create below, and both ways have to refuse them.
        const std::string plist =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>textureFilename</key><string>digits.png</string><key>itemWidth</key><integer>" +
            std::to_string(c.itemWidth) + "</integer><key>itemHeight</key><integer>" +
            std::to_string(c.itemHeight) + "</integer><key>firstChar</key><integer>" +
            std::to_string(c.firstChar) + "</integer></dict></plist>\n";
        fonttest::writeFile(folder / "bad.plist", std::vector<unsigned char>(plist.begin(), plist.end()));
        // Only the label call is captured, so the count of one line does not take in what the
        // direct create may log.
        testing::internal::CaptureStdout();
        EXPECT_EQ(gx::Label::createWithCharMap("bad.plist"), nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("FontCharMap: refused"), std::string::npos) << log;
        EXPECT_EQ(FontCharMap::create("digits.png", c.itemWidth, c.itemHeight, c.firstChar), nullptr);
        // The next case writes other numbers under the same file name, so nothing may stay cached
        // for it.
        gx::FontAtlasRegistry::purgeCachedData();
    }
}

TEST_F(FontCharMapTest, APropertyListDescribesTheGrid) {
    fonttest::writeFile(folder / "digits.plist", [] {
        const std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>textureFilename</key><string>digits.png</string>
<key>itemWidth</key><integer>16</integer>
<key>itemHeight</key><integer>32</integer>
<key>firstChar</key><integer>48</integer>
</dict></plist>
)";
        return std::vector<unsigned char>(plist.begin(), plist.end());
    }());
    FontAtlas* atlas = gx::FontAtlasRegistry::getFontAtlasCharMap("digits.plist");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 20u);
    EXPECT_EQ(gx::FontAtlasRegistry::getFontAtlasCharMap("digits.plist"), atlas);
    EXPECT_EQ(gx::FontAtlasRegistry::getFontAtlasCharMap("missing.plist"), nullptr);

    FontAtlas* fromImage = gx::FontAtlasRegistry::getFontAtlasCharMap("digits.png", 16, 32, 48);
    ASSERT_NE(fromImage, nullptr);
    // The grid equals the list's, but an atlas is cached by how it was asked for, so the image
    // gets one of its own. Two equal requests by texture share theirs as well.
    EXPECT_NE(fromImage, atlas);
    EXPECT_EQ(gx::FontAtlasRegistry::getFontAtlasCharMap(fromImage->getTexture(0), 16, 32, 48),
              gx::FontAtlasRegistry::getFontAtlasCharMap(fromImage->getTexture(0), 16, 32, 48));
}
