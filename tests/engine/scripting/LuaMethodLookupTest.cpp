#include "scripting/LuaMethodLookup.h"

#include "engine/scripting/ScriptingTestSupport.h"

#include "2d/Node.h"
#include "scripting/LuaStack.h"

namespace {

class LuaMethodLookupTest : public gxtest::ScriptingTest {
protected:
    std::string text(const std::string& expression) {
        run("result = tostring(" + expression + ")");
        lua_getglobal(_luaState, "result");
        std::string value = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 1);
        return value;
    }
};

} // namespace

// The lookup answers as the bindings' C lookup did: methods through the class tables,
// a method replaced or added in a class table after the first lookups, peer fields
// before methods, tolua.setpeer, and names nobody has.
TEST_F(LuaMethodLookupTest, AnswersAsTheClassTablesAndPeersSay) {
    run(R"(
        calls = {}
        node = gx.Node:create()
        sprite = gx.Sprite:create()
        node:setTag(3)
        sprite:setTag(4)
        scene = gx.Scene:create()
        scene:setTag(5)
    )");
    EXPECT_EQ(text("node:getTag() + sprite:getTag() + scene:getTag()"), "12");
    EXPECT_EQ(text("debug.getinfo(rawget(gx.Node, '__index')).what"), "Lua") << "the lookup is Lua's";
    EXPECT_EQ(text("node.noSuchName"), "nil");
    EXPECT_EQ(text("node[1]"), "nil");

    // A method replaced where it is defined, and one a subclass gains over its base's (new
    // names go into class tables by rawset: an assignment overflows the stack in the C
    // assignment function).
    run(R"(
        local original = gx.Node.setTag
        gx.Node.setTag = function(self, tag) calls[#calls + 1] = 'wrapped ' .. tag; original(self, tag) end
        rawset(gx.Sprite, 'getTag', function(self) return 40 end)
        node:setTag(6)
        sprite:setTag(7)
    )");
    EXPECT_EQ(calls(), "wrapped 6|wrapped 7");
    EXPECT_EQ(text("node:getTag() .. ' ' .. sprite:getTag() .. ' ' .. scene:getTag()"), "6 40 5");

    // Fields set on an object live in its peer table and come before the class's methods.
    run(R"(
        node.score = 10
        node.getTag = function(self) return 99 end
    )");
    EXPECT_EQ(text("node.score .. ' ' .. node:getTag() .. ' ' .. sprite:getTag()"), "10 99 40");
    EXPECT_EQ(text("scene.score"), "nil");

    run(R"(
        local class = { describe = function(self) return 'peer ' .. self:getTag() end }
        class.__index = class
        tolua.setpeer(scene, setmetatable({}, class))
    )");
    EXPECT_EQ(text("scene:describe()"), "peer 5");
    run("tolua.setpeer(scene, nil)");
    EXPECT_EQ(text("scene.describe"), "nil");
}

// When the engine object goes, its script object loses its peer: the fields are gone and
// a method call raises the invalid-object text, as before.
TEST_F(LuaMethodLookupTest, AGoneObjectLosesItsPeer) {
    gx::Node* node = gx::Node::create();
    node->retain();
    _stack->pushObject(node, "gx.Node");
    lua_setglobal(_luaState, "node");
    run("node.score = 10; node:setTag(2)");
    EXPECT_EQ(text("node.score"), "10");

    _engine->removeScriptObjectByObject(node);
    node->release();
    EXPECT_EQ(text("node.score"), "nil");
    EXPECT_NE(errorOf("node:setTag(1)").find("invalid 'cobj'"), std::string::npos);
}

// Classes registered after the engine's own are taken over by a second install; until
// then the C lookup answers them the same.
TEST_F(LuaMethodLookupTest, InstallingAgainKeepsAnswers) {
    run("node = gx.Node:create(); node.score = 1; node:setTag(8)");
    gx::LuaMethodLookup::install(_luaState);
    EXPECT_EQ(text("node.score + node:getTag()"), "9");
    EXPECT_EQ(lua_gettop(_luaState), 0);
}
