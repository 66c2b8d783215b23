/*
 * Checks how text is broken into lines by pixel width, through direct C++ calls and from a Lua
 * chunk. The expected lines do not rest on fixed pixel numbers: a helper measures a character's
 * advance in the same font and size, and the tests build their widths as multiples of it.
 * Measuring goes through a font atlas, so the fixture makes a GL context current before each test
 * and afterwards drops the atlases, FreeType and the Director.
 */
#include <string>
#include <vector>

#include <lua.hpp>

#include "GameTestSupport.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFreeType.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "game/Vostel.h"
#include "game/VostelBinding.h"
#include "host/text/FontText.h"
#include "scripting/LuaEngine.h"
#include "support/GLContext.h"

namespace gametest {
namespace {

using Lines = std::vector<std::string>;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Font atlases upload their pages: the tests run in a headless GL context of their own.
class VostelTextTest : public GameTest {
protected:
    // A fatal assertion in here makes GoogleTest skip the test body, so no atlas is requested
    // without a context; TearDown still runs.
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(testsupport::GLContext::instance().makeCurrent())
            << testsupport::GLContext::instance().reason();
    }

    void TearDown() override {
        // Asked first because getInstance() would create an engine only to delete it; just one of
        // these tests uses scripts itself.
        if (gx::LuaEngine::hasInstance())
            delete gx::LuaEngine::getInstance();
        // Cached atlases go and the pool is cleared before FreeType shuts down, since font faces
        // must not be used once their library is gone.
        gx::FontAtlasRegistry::purgeCachedData();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::FontFreeType::shutdownFreeType();
        // This only puts the request in; the mainLoop() call that follows carries it out.
        gx::Director::getInstance()->runPurification([] {});
        gx::Director::getInstance()->mainLoop();
        GameTest::TearDown();
    }

    // The pen advance of one character in the font at the size, in pixels.
    static float advanceOf(const std::string& font, float size, char32_t character) {
        gx::TTFConfig config;
        config.fontFilePath = font;
        config.fontSize = size;
        gx::FontAtlas* atlas = gx::FontAtlasRegistry::getFontAtlasTTF(config);
        // A font that cannot be loaded measures 0, which the lower bounds asserted in the first
        // test turn into a failure.
        if (!atlas)
            return 0.0f;
        // The character has to be prepared in the atlas before its definition can be looked up.
        atlas->prepareLetterDefinitions(std::u32string(1, character));
        gx::LetterDefinition definition;
        atlas->getLetterDefinitionForChar(character, definition);
        return static_cast<float>(definition.xAdvance);
    }
};

TEST_F(VostelTextTest, BreaksTextIntoLinesThatFitTheWidth) {
    const std::string cjk = host::FontText::systemFont().file;
    ASSERT_FALSE(cjk.empty()) << "the host's fallback font";
    // Digits share one advance; so do Chinese characters. Each character takes its advance
    // less half a pixel, so three digits fit in three advances and a fourth does not.
    const int digit = static_cast<int>(advanceOf(kDejaVu, 20, U'0'));
    const int han = static_cast<int>(advanceOf(cjk, 20, U'\u4E2D'));
    // The bound keeps the half-pixel allowance from adding up to a whole character. With an
    // advance of 13, three digits take 37.5 of 39 pixels and a fourth would need 50.
    ASSERT_GT(digit, 8);
    ASSERT_GT(han, 8);

    struct Case {
        const char* name;
        // Pixels already used on the first line only: with 2 of 3 digit widths taken, "0123" gives
        // "0" and then "123".
        int startX;
        int width;
        std::string text;
        std::string font;
        float size;
        // Empty text still gives one empty line, whereas invalid UTF-8 or a missing font gives no
        // lines at all.
        Lines lines;
        bool tooSmall; // the error line is logged
    };
    const Case cases[] = {
        {"empty text", 0, 100, "", kDejaVu, 20, {""}, false},
        {"three digits a line", 0, 3 * digit, "0123456789", kDejaVu, 20, {"012", "345", "678", "9"}, false},
        {"the first line starts further in", 2 * digit, 3 * digit, "0123", kDejaVu, 20, {"0", "123"}, false},
        {"start x beyond the width", 4 * digit, 3 * digit, "0123", kDejaVu, 20, {"", "012", "3"}, false},
        {"not one character fits", 0, digit / 2, "0123", kDejaVu, 20, {"", "0123"}, true},
        {"invalid UTF-8", 0, 100, "01\xFF", kDejaVu, 20, {}, false},
        {"no such font", 0, 100, "0123", "/no/such/font.ttf", 20, {}, false},
        {"Chinese in the fallback font",
         0,
         2 * han,
         "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93\xE6\xB5\x8B\xE8\xAF\x95",
         cjk,
         20,
         {"\xE4\xB8\xAD\xE6\x96\x87", "\xE5\xAD\x97\xE4\xBD\x93", "\xE6\xB5\x8B\xE8\xAF\x95"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Lines lines =
            Vostel::getInstance()->getTextNewlineInfoByPixel(c.startX, c.width, c.text, c.font, c.size);
        std::string output = testing::internal::GetCapturedStdout();
        output += testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines, c.lines);
        // Compared in both directions: the message must appear when the width is too small and
        // must be absent in the other cases.
        EXPECT_EQ(output.find("getTextNewlineInfoByPixel error!!!! w is too small!") != std::string::npos,
                  c.tooSmall)
            << output;
    }
}

TEST_F(VostelTextTest, LongTextsAreBrokenToTheirEnd) {
    // More characters than 16 bits can count: the last ones are broken like the first.
    const std::string text(70000, '7');
    const int digit = static_cast<int>(advanceOf(kDejaVu, 20, U'7'));
    const Lines lines = Vostel::getInstance()->getTextNewlineInfoByPixel(0, 3 * digit, text, kDejaVu, 20);
    // 70000 is 23333 full lines of three and one digit left over, so 23334 lines.
    ASSERT_EQ(lines.size(), 70000u / 3 + 1);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 3u);
        joined += line;
    }
    // The count and the length limit alone would miss lost or repeated characters; joining the
    // lines again shows that none were.
    EXPECT_EQ(joined, text);
}

TEST_F(VostelTextTest, ScriptsGetTheLinesAsAList) {
    lua_State* L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    VostelBinding::registerModule(L);
    const int digit = static_cast<int>(advanceOf(kDejaVu, 20, U'0'));
    // The result goes into a global because the chunk's locals are gone once it returns, and the
    // test reads it from the state afterwards.
    const std::string chunk = "local lines = kel.Vostel:getInstance():getTextNewlineInfoByPixel(0, " +
                              std::to_string(3 * digit) + ", '01234', '" + kDejaVu +
                              "', 20)\n"
                              "joined = #lines .. ':' .. table.concat(lines, '|')";
    ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "joined");
    EXPECT_STREQ(lua_tostring(L, -1), "2:012|34");
    lua_pop(L, 1);
}

} // namespace
} // namespace gametest
