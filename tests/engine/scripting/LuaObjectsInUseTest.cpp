// What a script may call on an object that something else holds and uses, run under the
// sanitizer: the user copes with what the call changed, and goes on drawing.
#include <string>

#include "LuaRunningSceneTest.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFreeType.h"

namespace gxtest {
namespace {

class LuaObjectsInUseTest : public LuaRunningSceneTest {
protected:
    void SetUp() override {
        LuaRunningSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        run("font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'");
    }
    void TearDown() override {
        run("scene:removeAllChildren()");
        frame();
        gx::FontAtlasRegistry::purgeCachedData();
        LuaRunningSceneTest::TearDown();
        gx::FontFreeType::shutdownFreeType();
    }
};

} // namespace

// Each row puts an object in use, makes the call a script may make on it, then uses it
// again: the check tells whether the user coped.
TEST_F(LuaObjectsInUseTest, ACallOnAnObjectInUseLeavesItsUserWorking) {
    const struct {
        const char* name;
        const char* setup;
        const char* call;
        const char* use;
        const char* check;
        const char* answer;
    } rows[] = {
        // The page of a font atlas, drawn over with a text of another format and size: the
        // atlas's next rows would be read as four bytes a pixel from its one-byte page (past
        // its end), or refused by GL, and the new letters never shown.
        {"font atlas page",
         "label = gx.Label:createWithTTF('Hi', font, 20); scene:addChild(label)\n"
         "page = label:getLetter(0):getTexture(); format = page:getPixelFormat()",
         "return page:initWithString('over', {fontName = font, fontSize = 20,\n"
         "                                    dimensions = {width = 512, height = 512}})",
         "label:setString('Hi, ΩΨλβ')",
         "return page:getPixelFormat() == format, page:getPixelsWide(), page:getPixelsHigh(),\n"
         "       label:getLetter(5):getTexture() == page",
         "true 512 512 true"},
        // An outlined font keeps two bytes a pixel.
        {"outlined font atlas page",
         "label = gx.Label:createWithTTF({fontFilePath = font, fontSize = 20, outlineSize = 1}, 'Hi')\n"
         "scene:addChild(label); page = label:getLetter(0):getTexture(); format = page:getPixelFormat()",
         "return page:initWithString('over', {fontName = font, fontSize = 20,\n"
         "                                    dimensions = {width = 512, height = 512}})",
         "label:setString('Hi, ΩΨλβ')",
         "return page:getPixelFormat() == format, page:getPixelsWide(), page:getPixelsHigh(),\n"
         "       label:getLetter(5):getTexture() == page",
         "true 512 512 true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        run(row.setup);
        frame();
        EXPECT_EQ(eval(row.call), "true");
        frame();
        run(row.use);
        frame();
        EXPECT_EQ(eval(row.check), row.answer);
        run("scene:removeAllChildren(); label, page, format = nil, nil, nil");
        frame();
    }
}

} // namespace gxtest
