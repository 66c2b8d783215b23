#include <string>
#include <utility>

#include <tolua++.h>

#include "ScriptingTestSupport.h"
#include "base/RefPtr.h"
#include "base/ScriptEngineHolder.h"
#include "base/TrackedRef.h"
#include "io/UserDefault.h"
#include "scripting/LuaWebSocket.h"

namespace gxtest {
namespace {

using Case = std::pair<const char*, const char*>;

// The ways around the bindings' checks a script has: a method of one class called on an
// object of another, the object library's cast and ownership functions, its own
// retain/release, a singleton kept past its end and calls nested without end. The engine is
// installed, as in a game run, so a dying object reaches its script value.
class LuaEscapeHatchesTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        gx::registerNetworkModule(_luaState); // XMLHttpRequest
        lua_settop(_luaState, 0);
    }
    void TearDown() override {
        endFrame();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine(); // deletes the engine
        ScriptingTest::TearDown();
    }

    void endFrame() { gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); }

    // Runs each case in a fresh frame: its error text ("no error" when none) or, when the
    // chunk returns a value, that value's text.
    void expectCases(const Case* begin, const Case* end) {
        for (const Case* c = begin; c != end; ++c) {
            std::string answer = "no error";
            if (luaL_dostring(_luaState, c->first) != 0) {
                answer = errorText(lua_tostring(_luaState, -1));
            } else if (lua_gettop(_luaState) > 0) {
                lua_getglobal(_luaState, "tostring");
                lua_pushvalue(_luaState, 1);
                lua_call(_luaState, 1, 1);
                answer = lua_tostring(_luaState, -1);
            }
            lua_settop(_luaState, 0);
            endFrame();
            EXPECT_EQ(answer, c->second) << c->first;
        }
    }
    template <std::size_t N> void expectCases(const Case (&cases)[N]) { expectCases(cases, cases + N); }

    // Without the chunk's position in front.
    static std::string errorText(std::string text) {
        const size_t chunk = text.find("\"]:");
        const size_t position = chunk == std::string::npos ? chunk : text.find(": ", chunk);
        return position == std::string::npos ? text : text.substr(position + 2);
    }
};

} // namespace

// A hand-written method checks its object's class as a generated one does, before its body
// casts it: a method of one class called on another's object reads or writes through the
// wrong layout otherwise.
TEST_F(LuaEscapeHatchesTest, HandWrittenMethodsRefuseAnObjectOfAnotherClass) {
    const Case cases[] = {
        {"gx.Node.getPosition(gx.AABB:new())",
         "invalid 'self' in function 'tolua_gx_Node_getPosition'\ngx.Node:getPosition called on gx.AABB, not "
         "a gx.Node ([string \"gx.Node.getPosition(gx.AABB:new())\"]:1)"},
        {"gx.Node.setContentSize(gx.Texture2D:new(), 10, 10)",
         "invalid 'cobj' in function 'lua_gx_Node_setContentSize': gx.Node:setContentSize called on "
         "gx.Texture2D, not a gx.Node ([string \"gx.Node.setContentSize(gx.Texture2D:new(), 10...\"]:1)"},
        {"gx.RenderTexture.endToLua(gx.Sprite:create())",
         "invalid 'cobj' in function 'lua_gx_RenderTexture_endToLua': gx.RenderTexture:endToLua called on "
         "gx.Sprite, not a gx.RenderTexture ([string \"gx.RenderTexture.endToLua(gx.Sprite:create())\"]:1)"},
        {"gx.Layer.registerScriptTouchHandler(gx.Node:create(), print)",
         "invalid 'self' in function "
         "'tolua_gx_Layer_registerScriptTouchHandler'\ngx.Layer:registerScriptTouchHandler called on "
         "gx.Node, not a gx.Layer ([string \"gx.Layer.registerScriptTouchHandler(gx.Node:c...\"]:1)"},
        {"gx.Node.registerScriptHandler(io.stdout, print)",
         "invalid 'self' in function 'tolua_gx_Node_registerScriptHandler'\ngx.Node:registerScriptHandler "
         "called on userdata, not a gx.Node ([string \"gx.Node.registerScriptHandler(io.stdout, "
         "print)\"]:1)"},
        {"local request = gx.XMLHttpRequest:new()\n"
         "return getmetatable(request)['.get'].status(gx.Node:create())",
         "invalid 'self' in function 'lua_get_XMLHttpRequest_status'\ngx.XMLHttpRequest:status called on "
         "gx.Node, not a gx.XMLHttpRequest"},
        // An object of a derived class is one of the class.
        {"local sprite = gx.Sprite:create(); sprite:setPosition(3, 4)\n"
         "local x, y = gx.Node.getPosition(sprite); return x .. ',' .. y",
         "3,4"},
        {"local layer = gx.LayerColor:create(); layer:registerScriptTouchHandler(print)", "no error"},
    };
    expectCases(cases);
}

// A script's release or autorelease undoes only a retain that scripts made: anything more
// would free an object that its parent, the frame's pool or its collector still holds.
TEST_F(LuaEscapeHatchesTest, ReleasesUndoOnlyTheScriptsOwnRetains) {
    const char* const refused = ": no retain of a script is left to undo on this object (a release too many, "
                                "a second autorelease, or "
                                "an object its parent, cache or collector holds)";
    const std::string release = std::string("gx.Ref:release") + refused;
    const std::string autorelease = std::string("gx.Ref:autorelease") + refused;
    const Case cases[] = {
        {"local n = gx.Node:create(); n:retain(); n:release(); return n:getReferenceCount()", "1"},
        {"local n = gx.Node:create(); n:retain(); n:retain(); n:release(); n:autorelease()\n"
         "return n:getReferenceCount()",
         "2"},
        {"kept = gx.Node:create(); kept:retain()", "no error"},
        {"kept:release(); kept = nil", "no error"},
        {"local n = gx.Node:create(); n:retain(); n:release(); n:release()", release.c_str()},
        {"local n = gx.Node:create(); n:autorelease()", autorelease.c_str()},
        {"local n = gx.Node:create(); n:retain(); n:autorelease(); n:autorelease()", autorelease.c_str()},
        {"parent = gx.Node:create(); parent:retain(); child = gx.Node:create(); parent:addChild(child)\n"
         "child:release()",
         release.c_str()},
        {"child:setPosition(1, 2); return child:getPosition()", "1"},
        {"parent:release(); parent, child = nil, nil", "no error"},
        {"local request = gx.XMLHttpRequest:new(); request:release()", release.c_str()},
        {"local request = gx.XMLHttpRequest:new(); request:retain(); request:release()", "no error"},
    };
    expectCases(cases);
}

// Retains a script never undid are let go when its state closes (a soft restart, the end):
// what only they kept goes with the state; what the engine still holds stays, one count less.
TEST_F(LuaEscapeHatchesTest, TheRetainsOfAScriptGoWhenItsStateCloses) {
    auto object = [this](const char* chunk) {
        EXPECT_EQ(luaL_dostring(_luaState, chunk), 0) << lua_tostring(_luaState, -1);
        auto* made = static_cast<gx::Ref*>(tolua_tousertype(_luaState, -1, nullptr));
        lua_settop(_luaState, 0);
        return made;
    };
    const gx::TrackedRef<gx::Ref> twice(
        object("twice = gx.Node:create(); twice:retain(); twice:retain(); return twice"));
    const gx::TrackedRef<gx::Ref> parent(object("parent = gx.Node:create(); parent:retain()\n"
                                                "parent:addChild(gx.Node:create()); return parent"));
    const gx::TrackedRef<gx::Ref> child(object("return parent:getChildren()[1]"));
    const gx::RefPtr<gx::Ref> held(object("held = gx.Node:create(); held:retain(); return held"));
    endFrame();
    ASSERT_TRUE(twice.get() && parent.get() && child.get());

    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
    EXPECT_EQ(twice.get(), nullptr);
    EXPECT_EQ(parent.get(), nullptr);
    EXPECT_EQ(child.get(), nullptr);
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

// tolua.cast moves a value only to a class it really is; the ownership functions never hand
// an object to a collector that would free it a second time, nor take it from its owner.
TEST_F(LuaEscapeHatchesTest, CastsAndOwnershipKeepToWhatTheObjectIs) {
    const Case cases[] = {
        {"return tolua.type(tolua.cast(gx.Sprite:create(), 'gx.Node'))", "gx.Sprite"},
        {"local s = gx.Sprite:create(); return rawequal(tolua.cast(s, 'gx.Node'), s)", "true"},
        {"local n = gx.Node:create(); return rawequal(tolua.cast(n, 'gx.Node'), n)", "true"},
        {"return tolua.cast(nil, 'gx.Node')", "nil"},
        {"return tolua.cast(newproxy(true), 'gx.Node')", "nil"},
        {"return tolua.cast(gx.Node:create(), 'gx.Sprite')",
         "tolua.cast: a gx.Node is no gx.Sprite; a value casts only to a class it is"},
        {"return tolua.cast(gx.AABB:new(), 'gx.Node')",
         "tolua.cast: a gx.AABB is no gx.Node; a value casts only to a class it is"},
        {"return tolua.cast(gx.Sprite:create(), 'gx.Label')",
         "tolua.cast: a gx.Sprite is no gx.Label; a value casts only to a class it is"},
        {"return tolua.cast(gx.Node:create(), 'no.Such')",
         "tolua.cast: argument 2 ('type') 'no.Such' is no class"},
        {"return tolua.takeownership(gx.Node:create())",
         "tolua.takeownership: a gx.Node is an engine object, kept by its reference count: retain and "
         "release it "
         "instead"},
        {"return tolua.releaseownership(gx.XMLHttpRequest:new())",
         "tolua.releaseownership: a gx.XMLHttpRequest is an engine object, kept by its reference count: "
         "retain "
         "and release it instead"},
        {"return tolua.takeownership(gx.FileUtils:getInstance())",
         "tolua.takeownership: a gx.FileUtils is freed by its owner, the engine or the script value that "
         "made it"},
        {"return tolua.releaseownership(gx.AABB:new())",
         "tolua.releaseownership: a gx.AABB is freed by its owner, the engine or the script value that made "
         "it"},
        {"return tolua.takeownership(nil)", "false"},
    };
    expectCases(cases);
}

// A value's collector deletes its object when the value is collected; a script that calls it
// on a value it still has (through the class table or "__gc") would free an object it goes on
// using, or delete one of another class through the wrong type.
TEST_F(LuaEscapeHatchesTest, ACollectorRunsOnlyForAValueCollected) {
    const std::string refused = ".collector deletes an object when its script value is collected; a script "
                                "cannot call it on a value it "
                                "still has";
    const Case cases[] = {
        {"gx.AABB['.collector'](gx.Node:create())", refused.c_str()},
        {"local a = gx.AABB:new(); pcall(gx.AABB['.collector'], a); return a:isEmpty()", "true"},
        {"gx.AABB['.collector'](gx.AABB:new())", refused.c_str()},
        {"local a = gx.AABB:new(); getmetatable(a).__gc(a)", refused.c_str()},
        {"gx.AABB['.collector'](1)",
         ".collector deletes an object when its script value is collected; it takes no number"},
        {"for i = 1, 100 do gx.AABB:new() end; collectgarbage(); collectgarbage(); return 'collected'",
         "collected"},
    };
    expectCases(cases);
}

// A settings store or file layer a script kept reads as a freed object once the engine
// destroyed it (as a script's destroyInstance or the Director's reset does); a new one
// works.
TEST_F(LuaEscapeHatchesTest, ASingletonKeptPastItsEndAnswersAnError) {
    const Case cases[] = {
        {"settings = gx.UserDefault:getInstance(); files = gx.FileUtils:getInstance()\n"
         "gx.UserDefault:destroyInstance(); gx.FileUtils:destroyInstance()",
         "no error"},
        {"return settings:getIntegerForKey('answer', 7)",
         "invalid 'cobj' in function 'lua_gx_UserDefault_getIntegerForKey': gx.UserDefault:getIntegerForKey "
         "called on a freed gx.UserDefault, which is gone"},
        {"return files:isFileExist('Main.lua')",
         "invalid 'cobj' in function 'lua_gx_FileUtils_isFileExist': gx.FileUtils:isFileExist called on a "
         "freed gx.FileUtils, which is gone"},
        {"return gx.UserDefault:getInstance():getIntegerForKey('absent', 7)", "7"},
        {"return gx.FileUtils:getInstance():isFileExist('absent.lua')", "false"},
    };
    expectCases(cases);
}

// A listener that sends its own event: past the deepest nesting the call fails with a script
// error, the calls below it return one by one, and the state goes on working.
TEST_F(LuaEscapeHatchesTest, CallsNestedWithoutEndFailPastTheDeepest) {
    run("depth, deepest, failures = 0, 0, {}\n"
        "function __G__TRACKBACK__(message) failures[#failures + 1] = tostring(message) return message end\n"
        "dispatcher = gx.EventDispatcher:new(); dispatcher:setEnabled(true); dispatcher:retain()\n"
        "dispatcher:addEventListenerWithFixedPriority(gx.EventListenerCustom:create('again', function()\n"
        "  depth = depth + 1; deepest = math.max(deepest, depth)\n"
        "  dispatcher:dispatchCustomEvent('again')\n"
        "  depth = depth - 1\n"
        "end), 1)\n"
        "dispatcher:dispatchCustomEvent('again')");
    lua_getglobal(_luaState, "deepest");
    EXPECT_EQ(lua_tointeger(_luaState, -1), 200);
    lua_settop(_luaState, 0);
    const Case cases[] = {
        {"return depth", "0"},
        {"return #failures", "1"},
        {"return (failures[1]:gsub('^.-: script', 'script'))",
         "script calls nested deeper than 200 (a handler that sets off its own event?): the call is refused"},
        {"dispatcher:removeAllEventListeners(); dispatcher:release(); return 1 + 1", "2"},
    };
    expectCases(cases);
}

} // namespace gxtest
