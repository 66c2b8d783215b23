// Scripts that take a frame node's tile sprites away by every removal route, and handlers
// that remove the sprite that calls them; the sprite goes on showing frames afterwards and
// the sanitizer sees nothing freed being read.

#include <string>
#include <vector>

#include <lua.hpp>

#include "SPXTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "game/spx/KelSpxManualBindings.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/generated/SpxBindings.h"

namespace {

// The scene as "scene", a sprite playing "t0" of the fixture as "sprite", its frame node
// as "node" and the fixture's path as "hero"; record(...) adds a line to "calls".
class SPX_ScriptTest : public SPXSceneTest {
protected:
    void SetUp() override {
        SPXSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        engine = gx::LuaEngine::getInstance();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        gx::register_all_spx(L);
        registerKelSpxManualBindings(L);
        SPX_Sprite* sprite = showing("t0");
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        gx::object_to_luaval(L, "kel.SPX_Sprite", sprite);
        lua_setglobal(L, "sprite");
        const std::string hero = folder / "hero.spx";
        lua_pushstring(L, hero.c_str());
        lua_setglobal(L, "hero");
        run("node = sprite:getFrameNode()\n"
            "calls = {}\n"
            "function record(...) local parts = {} for i = 1, select('#', ...) do "
            "parts[#parts + 1] = tostring((select(i, ...))) end calls[#calls + 1] = table.concat(parts, ' ') "
            "end");
    }
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        delete gx::LuaEngine::getInstance();
        SPXSceneTest::TearDown();
    }

    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    std::string calls() {
        run("result = table.concat(calls, '|') calls = {}");
        lua_getglobal(L, "result");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    // Scheduler passes 100 ms apart on the test's clock, so the sprite steps through its
    // frames, each followed by a frame of the main loop that draws.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock += 100;
            gx::Director::setMainLoopTime(clock);
            director->getScheduler()->update(0.1f);
            director->mainLoop(0.1f);
        }
    }

    gx::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    int clock = 1000;
};

struct TileRoute {
    const char* name;
    const char* code; // takes a tile sprite (`tile`) or every one away from `node`
};

const TileRoute kTileRoutes[] = {
    {"removeChild", "node:removeChild(tile)"},
    {"byTag", "tile:setTag(77) node:removeChildByTag(77)"},
    {"byName", "tile:setName('t') node:removeChildByName('t')"},
    {"removeAllChildren", "node:removeAllChildren()"},
    {"removeAllChildrenWithCleanup", "node:removeAllChildrenWithCleanup(false)"},
    {"removeFromParent", "tile:removeFromParent()"},
    {"movedToTheScene", "tile:retain() tile:removeFromParent() scene:addChild(tile) tile:release()"},
};

class SPX_TileSpritesTest : public SPX_ScriptTest, public ::testing::WithParamInterface<TileRoute> {};

INSTANTIATE_TEST_SUITE_P(Routes, SPX_TileSpritesTest, ::testing::ValuesIn(kTileRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_P(SPX_TileSpritesTest, TheFrameNodeMakesWhatLeftItAgain) {
    frames(2);
    run("tile = node:getChildren()[1]");
    run(GetParam().code);
    run("tile = nil collectgarbage()");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The effects reach the sprites the node has; the next frames show every tile again.
    run("sprite:setShaderWhiteEnabled(true) sprite:setShaderWhiteRate(0.5) sprite:setHSB(10, 0, 0)");
    frames(4);
    run("sprite:setChangeAction(true)");
    frames(2);
    run("local n = 0 for _, t in ipairs(node:getChildren()) do if t:getParent() == node then n = n + 1 end "
        "end "
        "record(n > 0)");
    EXPECT_EQ(calls(), "true");
}

// Handlers that remove the sprite that calls them.
TEST_F(SPX_ScriptTest, HandlersThatRemoveTheirSpriteLetTheFramesGoOn) {
    run("sprite:addEachFrameEventHandler(function(s) record('each') s:removeFromParent() end)\n"
        "sprite = nil node = nil collectgarbage()");
    frames(6);
    EXPECT_EQ(calls(), "each");

    run("other = kel.SPX_DataCache:createSprite(hero, false)\n"
        "scene:addChild(other)\n"
        "other:addLoadedDataEventHandler(function(s) record('data') s:removeFromParent() end)\n"
        "other:addLoadedImageEventHandler(function(s) record('image') end)\n"
        "other = nil collectgarbage()");
    frames(4);
    EXPECT_EQ(calls(), "data|image");
}

// Handlers that take away, while the frame draws or while the sprite enters, a node the walk
// under way still needs: an ancestor whose visit goes on, a sibling whose command is queued,
// the sprite itself or every child of its parent. Each case's nodes are held by the tree alone
// (a frame drains the pool) before the trigger; the scene enters again through the stack.
TEST_F(SPX_ScriptTest, HandlersTakeAwayWhatTheWalkUnderWayStillNeeds) {
    const struct {
        const char* name;
        const char* setup;
        const char* trigger;
        const char* expected;
    } cases[] = {
        {"the load handler removes an ancestor",
         "holder = gx.Node:create() scene:addChild(holder)\n"
         "holder:addChild(gx.LayerColor:create({r = 1, g = 2, b = 3, a = 255}, 10, 10))",
         "other = kel.SPX_DataCache:createSprite(hero, false) holder:addChild(other, -1)\n"
         "other:addLoadedDataEventHandler(function(s) record('data') holder:removeFromParent() holder = nil\n"
         "  collectgarbage() end)\n"
         "other = nil",
         "data"},
        {"the load handler removes a sibling whose command is queued",
         "holder = gx.Node:create() scene:addChild(holder)\n"
         "sibling = gx.LayerColor:create({r = 1, g = 2, b = 3, a = 255}, 10, 10) holder:addChild(sibling, "
         "-2)",
         "other = kel.SPX_DataCache:createSprite(hero, false) holder:addChild(other, -1)\n"
         "other:addLoadedDataEventHandler(function(s) record('data') sibling:removeFromParent() sibling = "
         "nil\n"
         "  collectgarbage() end)\n"
         "other = nil",
         "data"},
        {"the enter handler removes the sprite",
         "holder = gx.Node:create() scene:addChild(holder)\n"
         "other = kel.SPX_DataCache:createSprite(hero, false) holder:addChild(other)",
         "other:registerScriptHandler(function(e) if e == 'enter' then record('enter') "
         "other:removeFromParent()\n"
         "  other = nil collectgarbage() end end)\n"
         "director:pushScene(gx.Scene:create())",
         "enter"},
        {"the enter handler empties its parent",
         "holder = gx.Node:create() scene:addChild(holder)\n"
         "other = kel.SPX_DataCache:createSprite(hero, false) holder:addChild(other) "
         "holder:addChild(gx.Node:create())",
         "other:registerScriptHandler(function(e) if e == 'enter' then record('enter') "
         "holder:removeAllChildren()\n"
         "  other = nil collectgarbage() end end)\n"
         "director:pushScene(gx.Scene:create())",
         "enter"},
    };
    run("director = gx.Director:getInstance()");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.setup);
        frames(1);
        run(c.trigger);
        frames(2);
        // Back from the scene pushed, when one was.
        if (director->getRunningScene() != scene) {
            run("director:popScene()");
            frames(2);
        }
        frames(2);
        EXPECT_EQ(calls(), c.expected);
        run("if holder then holder:removeFromParent() end holder = nil sibling = nil other = nil "
            "collectgarbage()");
        frames(1);
    }
}
