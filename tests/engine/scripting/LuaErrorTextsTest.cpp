// What a script author reads when a bound call refuses what a script gave it: the call's own
// text first, then the call as scripts write it, the argument, what it takes, what it got, and
// the line of the script that made the call.
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "GLScriptingTestSupport.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {

namespace {

// Puts a running scene under the scripts of the test and hands it to them as the global "scene".
// The tests then go through errorOf, which runs one short piece of script as a chunk of its own
// and gives back the error text as a C++ string, so a test compares plain strings and leaves the
// Lua stack alone.
class LuaErrorTextsTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this test
        // the lines below would go on with a director and a Lua state that may not have been made.
        if (HasFatalFailure())
            return;
        scene = gx::Scene::create();
        director->runWithScene(scene);
        // Leaves the new value on top of the stack, where lua_setglobal takes it off again; the
        // two lines belong together and leave the stack as it was.
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
    }
    void TearDown() override {
        // googletest runs TearDown even after SetUp gave up early, and then scene is still null.
        // The children go before the base class takes down what they live in.
        if (scene != nullptr)
            scene->removeAllChildren();
        GLScriptingTest::TearDown();
    }

    // The error the chunk raises, run as the file "Main.lua" (line 1 makes a node, the case's
    // code is line 2); empty when it raises none.
    std::string errorOf(const std::string& code) {
        const std::string chunk = "node = gx.Node:create(); sprite = gx.Sprite:create()\n" + code;
        // The "@" makes Lua read the rest as a file name, so positions say Main.lua:2 and not
        // [string "..."]:2. A chunk that does not compile leaves its message on top of the stack
        // just as a failed call does, so one branch serves both; lua_pcall runs only after a
        // successful load.
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "@Main.lua") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            // lua_tostring answers null for an error value that is neither string nor number, and
            // a std::string must not be built from null. The text is copied before the stack is
            // cleared, since the pointer is good only while the value is on the stack.
            std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "<not a string>";
            lua_settop(L, 0);
            return text;
        }
        // Clears the whole stack, not only what this call pushed, so a caller must not keep values
        // there across a call.
        lua_settop(L, 0);
        return std::string();
    }

    // Null until SetUp has made it; TearDown relies on that.
    gx::Scene* scene = nullptr;
};

} // namespace

// Compares whole texts, so a change to a word, a quote or a line break in a message shows here.
// The table covers wrong arguments, wrong receivers and handler types; the part after it needs an
// object that dies between two chunks and so cannot be a row.
TEST_F(LuaErrorTextsTest, EachKindOfRefusalSaysWhereAndWhat) {
    const struct {
        const char* kind;
        const char* code;
        const char* text;
    } cases[] = {
        {"a generated call's number", "node:setScale({})",
         "invalid arguments in function 'lua_gx_Node_setScale': gx.Node:setScale argument 1 ('scale') "
         "expected "
         "number, got table (Main.lua:2)"},
        {"the furthest form's argument", "node:setPosition(1, 'up')",
         "invalid arguments in function 'lua_gx_Node_setPosition': gx.Node:setPosition argument 2 ('y') "
         "expected "
         "number, got string (Main.lua:2)"},
        {"a generated call's value table", "node:setRotation3D(5)",
         "invalid arguments in function 'lua_gx_Node_setRotation3D': gx.Node:setRotation3D argument 1 "
         "('rotation') expected Vec3 table, got number (Main.lua:2)"},
        {"a generated call's object", "node:addChild(5)",
         "error in function 'lua_gx_Node_addChild'.\n     argument #2 is 'number'; 'gx.Node' expected.\n"
         "gx.Node:addChild argument 1 ('child') expected gx.Node, got number (Main.lua:2)"},
        {"an object of another class", "sprite:setTexture(node)",
         "error in function 'lua_gx_Sprite_setTexture'.\n     argument #2 is 'gx.Node'; 'gx.Texture2D' "
         "expected.\ngx.Sprite:setTexture argument 1 ('texture') expected gx.Texture2D, got gx.Node "
         "(Main.lua:2)"},
        {"a method called with a dot", "node.setScale(2)",
         "invalid 'cobj' in function 'lua_gx_Node_setScale': gx.Node:setScale called on number, not a "
         "gx.Node "
         "(call it with ':') (Main.lua:2)"},
        {"a method of another class", "gx.Sprite.setFlippedX(node, true)",
         "invalid 'cobj' in function 'lua_gx_Sprite_setFlippedX': gx.Sprite:setFlippedX called on gx.Node, "
         "not a "
         "gx.Sprite (Main.lua:2)"},
        {"nil where the call needs an object", "node:addChild(nil)",
         "gx.Node:addChild: argument 1 ('child') is nil or a freed object; a gx.Node is needed, got nil "
         "(Main.lua:2)"},
        {"nil for an action", "node:runAction(nil)",
         "gx.Node:runAction: argument 1 ('action') is nil or a freed object; a gx.Action is needed, got nil "
         "(Main.lua:2)"},
        {"a hand-written call's integer", "gx.Layer:create():setTouchMode({})",
         "gx.Layer:setTouchMode: argument 'mode' is not a number; got table (Main.lua:2)"},
        {"a handler that is no function", "gx.EventListenerKeyboard:create():registerScriptHandler({}, 38)",
         "gx.EventListenerKeyboard:registerScriptHandler argument 1 ('handler') expected function or nil, "
         "got "
         "table (Main.lua:2)"},
        {"a handler type the listener does not take",
         "gx.EventListenerKeyboard:create():registerScriptHandler(print, 40)",
         "gx.EventListenerKeyboard:registerScriptHandler: argument 2 ('type') is 40, a handler type "
         "gx.EventListenerKeyboard does not take; it takes 38 (key pressed) or 39 (key released) "
         "(Main.lua:2)"},
        {"a handler type that is no number", "gx.EventListenerMouse:create():registerScriptHandler(print)",
         "Main.lua:2: gx.EventListenerMouse:registerScriptHandler has wrong number of arguments: 1, was "
         "expecting "
         "2\n"},
        {"a node's handler", "node:registerScriptHandler('onEnter')",
         "gx.Node:registerScriptHandler argument 1 ('handler') expected function or nil, got string "
         "(Main.lua:2)"},
        {"a timer's handler", "gx.Director:getInstance():getScheduler():scheduleScriptFunc(5, 1, false)",
         "gx.Scheduler:scheduleScriptFunc argument 1 ('handler') expected function or nil, got number "
         "(Main.lua:2)"},
        {"no handler type of the manager",
         "ScriptHandlerMgr:getInstance():registerScriptHandler(node, print, 3)",
         "ScriptHandlerMgr:registerScriptHandler: argument 3 ('type') is 3, no handler type; the types are 0 "
         "to "
         "2, 4 to 33, 35 to 51, 57, and 10000 and up for the game's own (ScriptHandlerMgr.h names each) "
         "(Main.lua:2)"},
        {"a GL function", "gl.activeTexture('first')",
         "error in function 'glActiveTexture'.\n     argument #1 is 'string'; 'number' expected.\n"
         "gl.activeTexture argument 1 expected number, got string (Main.lua:2)"},
        {"a call past a GL function's arguments", "gl.activeTexture(0, 0)",
         "error in function 'glActiveTexture'.\n     argument #2 is 'number'; '[no object]' expected.\n"
         "gl.activeTexture argument 2 expected no more arguments, got number (Main.lua:2)"},
    };
    // A mismatch does not end the loop: the kind is printed with it and the remaining rows still
    // run.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.code), c.text) << c.kind;

    // An object the engine freed while the script kept its value.
    gx::Node* kept = gx::Node::create();
    // The count of the node goes 1 (held by the pool), 2 here, back to 1 at the release and 0 when
    // the pool is cleared, which frees it. From then on the pointer must not be used in C++.
    kept->retain();
    gx::object_to_luaval(L, "gx.Node", kept);
    // The global keeps the script value reachable after its object is gone, which is the state
    // both checks below need.
    lua_setglobal(L, "kept");
    kept->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The freed object is the receiver here: the message still knows its class, but says the
    // object is gone instead of calling it one of the wrong class.
    EXPECT_EQ(
        errorOf("kept:setScale(2)"),
        "invalid 'cobj' in function 'lua_gx_Node_setScale': gx.Node:setScale called on a freed gx.Node, "
        "which is gone (Main.lua:2)");
    // The freed object is now the argument. Nil and a freed object share one wording, and only the
    // end tells them apart: "got nil" in the table above, "got a freed gx.Node" here.
    EXPECT_EQ(
        errorOf("node:addChild(kept)"),
        "gx.Node:addChild: argument 1 ('child') is nil or a freed object; a gx.Node is needed, got a freed "
        "gx.Node (Main.lua:2)");
}

} // namespace gxtest
