/*
 * Checks how bitmap font control files, in text and in binary form, become a configuration, and
 * how that becomes an atlas with kerning. FontFile holds one font description and writes it in
 * both forms, so a test changes a glyph or a pair in one place. Parser tests hand contents
 * straight to parse; the atlas tests write files to a temporary folder and go through the
 * registry. The last tests cover what outlives one load: the cache of configurations, the atlas
 * key and an image that arrives late.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "2d/BMFontConfiguration.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "event/EventDispatcher.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "renderer/Texture2D.h"
#include "support/TempFolder.h"

namespace gx {
// Found by argument lookup from the comparisons of letter tables below.
static bool operator==(const LetterDefinition& a, const LetterDefinition& b) {
    // Exact comparison of floats works here, since both atlases are computed from the same whole
    // numbers. A field added to LetterDefinition has to be added here too, or a difference in it
    // goes unnoticed.
    return a.u == b.u && a.v == b.v && a.width == b.width && a.height == b.height && a.offsetX == b.offsetX &&
           a.offsetY == b.offsetY && a.textureId == b.textureId && a.valid == b.valid &&
           a.xAdvance == b.xAdvance;
}
} // namespace gx

using gx::BMFontConfiguration;
using gx::FontAtlas;
using gx::FontFNT;
using gx::LetterDefinition;

namespace {

struct Glyph {
    std::uint32_t id;
    int x, y, width, height, xOffset, yOffset, xAdvance;
};

// The amount applies to second when it follows first, so {65, 86} and {86, 65} are two different
// pairs.
struct Kerning {
    std::uint32_t first, second;
    int amount;
};

// One font description, written in both control-file forms.
struct FontFile {
    int size = 24;
    int lineHeight = 30;
    std::string image = "glyphs.png";
    // The tests count on these three, A, V and a, each lying inside the 64 by 32 image that
    // writeImage makes. The negative xOffset of V shows whether signs survive both forms.
    std::vector<Glyph> glyphs = {
        {65, 0, 0, 16, 20, 1, 2, 17}, {86, 16, 0, 15, 20, -1, 2, 15}, {97, 32, 4, 12, 16, 0, 6, 13}};
    std::vector<Kerning> kernings = {{65, 86, -2}, {86, 65, -3}};

    std::string text() const {
        std::string t =
            "info face=\"Test\" size=" + std::to_string(size) + " bold=0 padding=1,2,3,4 spacing=1,1\n";
        t += "common lineHeight=" + std::to_string(lineHeight) + " base=24 scaleW=64 scaleH=32 pages=1\n";
        t += "page id=0 file=\"" + image + "\"\n";
        t += "chars count=" + std::to_string(glyphs.size()) + "\n";
        for (const Glyph& g : glyphs)
            t += "char id=" + std::to_string(g.id) + " x=" + std::to_string(g.x) +
                 " y=" + std::to_string(g.y) + " width=" + std::to_string(g.width) +
                 " height=" + std::to_string(g.height) + " xoffset=" + std::to_string(g.xOffset) +
                 " yoffset=" + std::to_string(g.yOffset) + " xadvance=" + std::to_string(g.xAdvance) +
                 " page=0 chnl=15\n";
        t += "kernings count=" + std::to_string(kernings.size()) + "\n";
        for (const Kerning& k : kernings)
            t += "kerning first=" + std::to_string(k.first) + " second=" + std::to_string(k.second) +
                 " amount=" + std::to_string(k.amount) + "\n";
        return t;
    }

    std::string binary() const {
        // The binary form begins with the letters BMF and the version byte 3. Blocks follow, each
        // made of a type byte, a 4-byte length that counts only the data, and the data.
        std::string b = "BMF";
        b += char(3);
        // Lowest byte first, whatever the host's byte order. Negative numbers come out in two's
        // complement: -2 in 2 bytes is fe ff.
        auto le = [](std::string& s, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                s += char((v >> (8 * i)) & 0xff);
        };
        auto block = [&](int type, const std::string& data) {
            b += char(type);
            le(b, std::uint32_t(data.size()), 4);
            b += data;
        };
        std::string info;
        le(info, std::uint32_t(size), 2);
        // Two bytes of size and these five come first, so the padding starts at byte 7 and a block
        // needs 11 bytes to hold all of it.
        info += std::string(5, '\0');
        info += std::string{1, 2, 3, 4}; // padding top, right, bottom, left
        // The length of 8 is given because the literal contains zero bytes, at which it would
        // otherwise end. It holds two spacing bytes, the outline and the name with its closing
        // zero.
        info += std::string("\1\1\0Test\0", 8);
        block(1, info);
        std::string common;
        le(common, std::uint32_t(lineHeight), 2);
        le(common, 24, 2);
        // Left at zero although the text form gives scaleW, scaleH and pages, so the two atlases
        // can be equal only if these fields do not enter into them.
        common += std::string(11, '\0');
        block(2, common);
        block(3, image + '\0');
        std::string chars;
        for (const Glyph& g : glyphs) {
            le(chars, g.id, 4);
            for (int v : {g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.xAdvance})
                le(chars, std::uint32_t(v), 2);
            // Page 0 and channel 15 end the record, which takes 4 + 7 * 2 + 2 = 20 bytes.
            chars += std::string("\0\x0f", 2);
        }
        block(4, chars);
        std::string pairs;
        for (const Kerning& k : kernings) {
            // A pair takes 4 + 4 + 2 = 10 bytes. No count is stored, so the number of pairs
            // follows from the block's length.
            le(pairs, k.first, 4);
            le(pairs, k.second, 4);
            le(pairs, std::uint32_t(k.amount), 2);
        }
        block(5, pairs);
        return b;
    }
};

class FontFNTTest : public FontGLTest {
protected:
    void SetUp() override {
        FontGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
    }

    void TearDown() override {
        gx::ResourceManager::destroyInstance();
        FontGLTest::TearDown();
    }

    void write(const std::string& name, const std::string& contents) {
        fonttest::writeFile(folder / name, std::vector<unsigned char>(contents.begin(), contents.end()));
    }

    void writeImage(const std::string& name) {
        textest::writeFile(folder / name, imgtest::encodePng(64, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                             textest::solid(64, 32, 255, 255, 255, 255)));
    }

    static BMFontConfiguration* parse(const std::string& contents) {
        // The file need not exist; its name supplies the folder that image names are joined to, as
        // in fonts/b.png.
        return BMFontConfiguration::createWithContents(contents, "fonts/test.fnt");
    }

    static std::vector<std::pair<std::uint32_t, LetterDefinition>> letters(FontAtlas* atlas) {
        std::vector<std::pair<std::uint32_t, LetterDefinition>> all;
        for (const auto& entry : atlas->getLetterDefinitions())
            all.emplace_back(entry.first, entry.second);
        // The table's own order is not relied on: once sorted by code, two atlases can be compared
        // entry by entry.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }

    testsupport::TempFolder folder;
};

} // namespace

TEST_F(FontFNTTest, TextAndBinaryFilesGiveTheSameAtlasAndKerning) {
    FontFile file;
    write("text.fnt", file.text());
    write("binary.fnt", file.binary());
    writeImage("glyphs.png");

    FontAtlas* text = gx::FontAtlasRegistry::getFontAtlasFNT("text.fnt");
    FontAtlas* binary = gx::FontAtlasRegistry::getFontAtlasFNT("binary.fnt");
    ASSERT_TRUE(text && binary);
    EXPECT_EQ(letters(text), letters(binary));
    EXPECT_EQ(text->getLineHeight(), 30.0f);
    EXPECT_EQ(binary->getLineHeight(), 30.0f);
    EXPECT_EQ(text->getTexture(0), binary->getTexture(0)) << "both name the one image";
    EXPECT_FALSE(text->getTexture(0)->isDefaultTexture());

    LetterDefinition v;
    ASSERT_TRUE(text->getLetterDefinitionForChar(U'V', v));
    EXPECT_EQ(v.u, 16.0f);
    EXPECT_EQ(v.width, 15.0f);
    EXPECT_EQ(v.offsetX, -1.0f);
    EXPECT_EQ(v.xAdvance, 15);

    for (FontAtlas* atlas : {text, binary}) {
        // Each kerning entry is the amount before that letter: 0 for the first A, -2 for V after
        // A, -3 for A after V. Were an amount stored with the first letter of its pair, the
        // entries would shift.
        auto* font = static_cast<FontFNT*>(atlas->getFont());
        EXPECT_EQ(font->getHorizontalKerningForText(U"AVA"), (std::vector<int>{0, -2, -3}))
            << "the A-V amount belongs to the V";
        EXPECT_EQ(font->getHorizontalKerningForText(U"a"), std::vector<int>{0});
        EXPECT_EQ(font->getOriginalFontSize(), 24);
        const BMFontConfiguration* c = font->getConfiguration();
        EXPECT_EQ(c->_padding.top, 1);
        EXPECT_EQ(c->_padding.right, 2);
        EXPECT_EQ(c->_padding.bottom, 3);
        EXPECT_EQ(c->_padding.left, 4);
        EXPECT_EQ(c->_atlasName, "glyphs.png");
    }
}

TEST_F(FontFNTTest, TextFilesAreReadLineByLine) {
    const std::string header = "info face=\"T\" size=12\ncommon lineHeight=14\npage id=0 file=\"a.png\"\n";
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::uint32_t> characters;
        int kerningAV;
    } cases[] = {
        {"the count line is no character", "chars count=1\nchar id=65 x=1\n", {65}, 0},
        {"a char line without id is dropped", "char x=1 y=2\nchar id=66\n", {66}, 0},
        {"the last line counts without a line feed",
         "char id=65\nkerning first=65 second=86 amount=-2",
         {65},
         -2},
        {"ids above the 16-bit range stay in the file", "char id=70000\nchar id=65\n", {65, 70000}, 0},
        {"a later definition replaces an earlier one", "char id=65 x=1\nchar id=65 x=9\n", {65}, 0},
    };
    for (const Case& c : cases) {
        BMFontConfiguration* config = parse(header + c.body);
        ASSERT_NE(config, nullptr) << c.what;
        // The set is compared in rising order of id, which is why 70000 is expected last though
        // its file names it first.
        EXPECT_EQ(std::vector<std::uint32_t>(config->_characterSet.begin(), config->_characterSet.end()),
                  c.characters)
            << c.what;
        EXPECT_EQ(config->getKerningAmount(65, 86), c.kerningAV) << c.what;
        EXPECT_EQ(config->_commonHeight, 14);
        EXPECT_EQ(config->_fontSize, 12);
    }
    EXPECT_EQ(parse(header + "char id=65 x=1\nchar id=65 x=9\n")->_fontDefDictionary.at(65).rect.origin.x,
              9.0f);

    // The fields of a character line, and a line cut at 511 characters.
    BMFontConfiguration* config =
        parse("char id=97 x=3 y=4 width=5 height=6 xoffset=-7 yoffset=8 xadvance=9\n"
              "char id=98 x=1" +
              std::string(520, ' ') + "xadvance=4\n");
    ASSERT_NE(config, nullptr);
    const gx::BMFontDef& a = config->_fontDefDictionary.at(97);
    EXPECT_EQ(a.rect.origin.y, 4.0f);
    EXPECT_EQ(a.rect.size.height, 6.0f);
    EXPECT_EQ(a.xOffset, -7);
    EXPECT_EQ(a.xAdvance, 9);
    // The line has 14 characters and then 520 spaces, so xadvance starts well past the cut, and a
    // field that was not read stays 0.
    EXPECT_EQ(config->_fontDefDictionary.at(98).xAdvance, 0) << "beyond the line's 511 characters";

    // The second page line names the image; a name that leaves the font's folder is refused.
    EXPECT_EQ(parse("page id=0 file=\"a.png\"\npage id=1 file=\"b.png\"\n")->_atlasName, "fonts/b.png");
    // Going up out of the folder or giving an absolute path makes the whole parse return null,
    // while a folder below the font's own is accepted.
    EXPECT_EQ(parse("page id=0 file=\"../../etc/a.png\"\n"), nullptr);
    EXPECT_EQ(parse("page id=0 file=\"/etc/a.png\"\n"), nullptr);
    EXPECT_EQ(parse("page id=0 file=\"sub/a.png\"\n")->_atlasName, "fonts/sub/a.png");

    // The length 12 is the zero byte plus 11 characters. These contents give null, whereas the
    // empty ones below give a configuration without characters.
    EXPECT_EQ(parse(std::string("\0char id=65\n", 12)), nullptr) << "a leading zero byte is no text";
    EXPECT_TRUE(parse("")->_characterSet.empty());
}

TEST_F(FontFNTTest, BinaryFilesAreReadBlockByBlock) {
    FontFile file;
    const std::string whole = file.binary();
    BMFontConfiguration* config = parse(whole);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->_characterSet.size(), 3u);
    EXPECT_EQ(config->_kerningDictionary.size(), 2u);

    // Three kerning pairs in a block of 30 bytes; a block past the end ends the parse.
    file.kernings.push_back({97, 65, 5});
    std::string three = file.binary();
    EXPECT_EQ(parse(three)->getKerningAmount(97, 65), 5);
    EXPECT_EQ(parse(three)->_kerningDictionary.size(), 3u);
    // The kerning block comes last and announces 3 * 10 = 30 bytes. With one byte cut off only 29
    // are there, and the block is left out as a whole, not read up to its last full pair.
    BMFontConfiguration* cut = parse(three.substr(0, three.size() - 1));
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->_kerningDictionary.empty()) << "the kerning block runs past the end";
    EXPECT_EQ(cut->_characterSet.size(), 3u) << "blocks before it stay";

    // A bare header, even one without its version byte, still gives a configuration, only an empty
    // one.
    EXPECT_TRUE(parse("BMF\3")->_characterSet.empty());
    EXPECT_TRUE(parse("BMF")->_characterSet.empty());
    // Short blocks: an info block too small for the padding, a chars block of 25 bytes.
    std::string shortBlocks = std::string("BMF\3", 4) + std::string("\1\2\0\0\0\x30\0", 7) +
                              std::string("\4\x19\0\0\0", 5) + std::string(25, '\x01');
    // The info block holds just the size, 0x30 = 48, which is still taken. The chars block of 0x19
    // = 25 bytes holds one whole record of 20, and the remaining 5 make no second character.
    config = parse(shortBlocks);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->_fontSize, 48);
    EXPECT_EQ(config->_characterSet.size(), 1u);
    // The page block has 10 bytes, 8 for the name and two zeros. Image names in the binary form
    // have to stay in the font's folder too.
    std::string escaping =
        std::string("BMF\3", 4) + std::string("\3\x0a\0\0\0", 5) + std::string("../x.png\0\0", 10);
    EXPECT_EQ(parse(escaping), nullptr);
}

TEST_F(FontFNTTest, ConfigurationsAreCachedByNameUntilPurged) {
    FontFile file;
    write("a.fnt", file.text());
    BMFontConfiguration* first = FontFNT::loadConfiguration("a.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FontFNT::loadConfiguration("a.fnt"), first);

    // A file without characters is not kept, so it is read again once it arrives.
    EXPECT_TRUE(FontFNT::loadConfiguration("late.fnt")->_characterSet.empty());
    write("late.fnt", file.text());
    EXPECT_EQ(FontFNT::loadConfiguration("late.fnt")->_characterSet.size(), 3u);

    // This reference keeps first alive through the next two lines, which drop what the pool and
    // the cache hold; the count of 1 is then the test's own.
    first->retain();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    FontFNT::purgeCachedData();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
}

TEST_F(FontFNTTest, LettersTakeTheImageOffsetInPointsAndSkipWideIds) {
    FontFile file;
    // The id is past 65535, the highest that fits in 16 bits.
    file.glyphs.push_back({70000, 48, 0, 8, 8, 0, 0, 9});
    write("a.fnt", file.text());
    writeImage("glyphs.png");
    // The factor matters while the atlas is built, so it is set only around the next call.
    director->setContentScaleFactor(2.0f);
    FontAtlas* atlas = gx::FontAtlasRegistry::getFontAtlasFNT("a.fnt", gx::Vec2(2, 4));
    director->setContentScaleFactor(1.0f);
    ASSERT_NE(atlas, nullptr);
    LetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'a', a));
    // Position and offset are both divided by the factor of 2: 32 / 2 + 2 / 2 = 17 for u, and 4 /
    // 2 + 4 / 2 = 4 for v.
    EXPECT_EQ(a.u, 32 / 2 + 1.0f);
    EXPECT_EQ(a.v, 4 / 2 + 2.0f);
    EXPECT_EQ(a.width, 6.0f);
    EXPECT_EQ(a.offsetY, 6.0f) << "offsets stay in pixels";
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 3u) << "id 70000 never reaches the atlas";
    // Close offsets share a key, 2.001 with 2 here, while a request without an offset gets an
    // atlas of its own. The factor is no part of the key: this lookup runs at 1 and finds the
    // atlas built at 2.
    EXPECT_EQ(atlas, gx::FontAtlasRegistry::getFontAtlasFNT("a.fnt", gx::Vec2(2.001f, 4)));
    EXPECT_NE(atlas, gx::FontAtlasRegistry::getFontAtlasFNT("a.fnt"));
}

TEST_F(FontFNTTest, AMissingImageIsSwappedInWhenItArrives) {
    FontFile file;
    write("a.fnt", file.text());
    // The image is not written yet, so the atlas starts with the default texture in its place.
    FontAtlas* atlas = gx::FontAtlasRegistry::getFontAtlasFNT("a.fnt");
    ASSERT_NE(atlas, nullptr);
    gx::Texture2D* placeholder = atlas->getTexture(0);
    ASSERT_TRUE(placeholder->isDefaultTexture());

    // The image has to be on disk before the event is sent, since the texture is expected to be
    // swapped by the time the dispatch returns.
    writeImage("glyphs.png");
    gx::EventDispatcher* dispatcher = director->getEventDispatcher();
    std::string other = "other.png";
    dispatcher->dispatchCustomEvent(gx::ResourceManager::EVENT_MISSING_RESOURCE_GET, &other[0]);
    EXPECT_EQ(atlas->getTexture(0), placeholder) << "another file arrived";

    std::string arrived = "glyphs.png";
    dispatcher->dispatchCustomEvent(gx::ResourceManager::EVENT_MISSING_RESOURCE_GET, &arrived[0]);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    EXPECT_FALSE(atlas->getTexture(0)->isDefaultTexture());
    EXPECT_EQ(atlas->getTexture(0)->getPixelsWide(), 64);
}
