/*
 * Runs short Lua chunks against the label and font menu item bindings and compares what they
 * return, as text, with expected strings. The fixture makes a GL context current, installs the
 * script engine and puts a font path in the Lua global font. The tests then pass chunks to eval,
 * which folds results and Lua errors alike into one string, so a failing call can be checked like
 * any other.
 */
#include "ScriptingTestSupport.h"
#include "2d/FontAtlasRegistry.h"
#include "2d/FontFreeType.h"
#include "2d/MenuItemFont.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "renderer/GLStateCache.h"
#include "support/GLContext.h"

namespace gxtest {
namespace {

// Labels need a current GL context for their font pages.
class LuaLabelBindingsTest : public ScriptingTest {
protected:
    void SetUp() override {
        // A failed assertion returns from SetUp at once, and the test framework then skips the
        // test body.
        ASSERT_TRUE(testsupport::GLContext::instance().makeCurrent())
            << testsupport::GLContext::instance().reason();
        gx::GL::invalidateStateCache();
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        gx::Director::getInstance();
        lua_pushstring(_luaState, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        lua_setglobal(_luaState, "font");
    }
    // Objects the chunks made through create may still wait in the pool, so it is emptied first,
    // while the atlases, director and engine they may use still stand. FreeType is shut down last,
    // after the base class has torn down.
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::FontAtlasRegistry::purgeCachedData();
        destroyDirector();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
        gx::FontFreeType::shutdownFreeType();
    }

    // The values the chunk returns, joined with spaces.
    std::string eval(const std::string& code) {
        const int top = lua_gettop(_luaState);
        if (luaL_dostring(_luaState, code.c_str()) != 0) {
            // Copied before the stack is reset, because Lua guarantees the pointer only while the
            // value is on the stack.
            std::string text = lua_tostring(_luaState, -1);
            lua_settop(_luaState, top);
            return "error: " + text;
        }
        std::string joined;
        // The results are whatever the chunk left above top. Each goes through the script's
        // tostring, since lua_tostring alone gives null for nil, booleans and objects. Every pass
        // pops what it pushed, so the bound stays the same.
        for (int i = top + 1; i <= lua_gettop(_luaState); ++i) {
            lua_getglobal(_luaState, "tostring");
            lua_pushvalue(_luaState, i);
            lua_call(_luaState, 1, 1);
            joined += (joined.empty() ? "" : " ") + std::string(lua_tostring(_luaState, -1));
            lua_pop(_luaState, 1);
        }
        lua_settop(_luaState, top);
        return joined;
    }
};

} // namespace

TEST_F(LuaLabelBindingsTest, CreatesTrueTypeLabelsFromAFontFileOrAConfiguration) {
    // An expected "" means the call returned no value at all, while "nil" means it returned one
    // nil.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"local l = gx.Label:createWithTTF('Hi', font, 20)\n"
         "return tolua.type(l), l:getString(), l:getLabelKind()",
         "gx.Label Hi 0"},
        {"local l = gx.Label:createWithTTF('Wide', font, 20, {width = 300, height = 40}, 2, 1)\n"
         "return l:getWidth(), l:getHorizontalAlignment(), l:getVerticalAlignment()",
         "300 2 1"},
        // A non-string font file falls through to the configuration form, which fails here.
        {"return gx.Label:createWithTTF('Hi', 5, 20)", ""},
        {"local l = gx.Label:createWithTTF({fontFilePath = font, fontSize = 24}, 'Config')\n"
         "return tolua.type(l), l:getString(), l:getHorizontalAlignment()",
         "gx.Label Config 1"},
        {"local l = gx.Label:createWithTTF({fontFilePath = font, fontSize = 24}, 'Left', 0, 120)\n"
         "return l:getHorizontalAlignment(), l:getMaxLineWidth()",
         "0 120"},
        {"return gx.Label:createWithTTF({fontFilePath = 'missing.ttf', fontSize = 24}, 'x')", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.code), c.expected) << c.code;
    // The count leaves out the class that the colon passes, so the lone table counts as 1.
    EXPECT_NE(eval("return gx.Label:createWithTTF({})")
                  .find("gx.Label:createWithTTF has wrong number of arguments: 1, was expecting 2"),
              std::string::npos);
}

TEST_F(LuaLabelBindingsTest, MenuItemFontIsCreatedFromText) {
    EXPECT_EQ(eval("local item = gx.MenuItemFont:create('Start')\n"
                   "return tolua.type(item), item:getString(), item:getFontSizeObj()"),
              "gx.MenuItemFont Start 32");
    // An explicit nil counts as an argument and gives an empty text; leaving the argument out
    // gives a count of 0 and an error.
    EXPECT_EQ(eval("return gx.MenuItemFont:create(nil):getString() == ''"), "true");
    EXPECT_NE(eval("return gx.MenuItemFont:create()")
                  .find("gx.MenuItemFont:create has wrong number of "
                        "arguments: 0, was expecting 1"),
              std::string::npos);
}

} // namespace gxtest
