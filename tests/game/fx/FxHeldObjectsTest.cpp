// What an effect keeps of its layer tree and its model, taken away by a script's routes or
// kept by a script past the effect, and what its callbacks into the script may do to it.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "FxSceneTest.h"
#include "base/ScriptEngineHolder.h"
#include "game/skin/KelSkinManualBindings.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/generated/SkinBindings.h"
#include "support/LuaChunk.h"

using namespace fxtest;

namespace {

class FxHeldObjectsTest : public FxSceneTest {
protected:
    void SetUp() override {
        FxSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->createDirectory(folder / "EffectSystem/Model");
        const std::string command = "/usr/bin/python3 " VOSTEL_SOURCE_DIR
                                    "/tests/support/model_writer.py --fx " +
                                    folder / "EffectSystem/Model";
        ASSERT_EQ(std::system(command.c_str()), 0);
        engine = gx::LuaEngine::getInstance();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        gx::register_all_skin(L);
        registerKelSkinManualBindings(L);
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        // A plane drawn from frame 0 and the arm model, over 10 frames.
        const std::string path = writeEffect(effectFile(
            10,
            {layer(parentLayer("geometry", "plane", "", material("grid.png", 1) + ", " + plane(40, 40))),
             layer(parentLayer("model", "arm", "",
                               material("grid.png", 2) +
                                   R"(, "layerSpecialAttribute": {"meshUrl": "arm.FBX", "isCirclePlay": true,
                                       "actionName": "sweep"})"))}));
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "path");
    }
    void TearDown() override {
        if (scene != nullptr)
            scene->removeAllChildren();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        delete gx::LuaEngine::getInstance();
        FxSceneTest::TearDown();
    }

    std::string run(const std::string& code) { return testsupport::luaChunkError(L, code); }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(kFrame);
    }

    gx::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

// A playing, looping effect in the scene, its creation's reference gone.
const char* const kEffect = "effect = kel.FxEffect:create(path); effect:setLoopCount(0); effect:play();"
                            "scene:addChild(effect); root = effect:getChildren()[1]";

} // namespace

// The layer tree, its model or the whole effect taken away while a script keeps a part of it:
// the effect plays on, and what was kept draws nothing it no longer has.
TEST_F(FxHeldObjectsTest, TreeAndModelTakenAwayOrKeptPastTheEffect) {
    const struct {
        const char* route;
        const char* code;
    } routes[] = {
        {"root removeFromParent", "root:removeFromParent()"},
        {"root by tag", "root:setTag(9); effect:removeChildByTag(9)"},
        {"removeAllChildren", "effect:removeAllChildren()"},
        {"removeAllChildrenWithCleanup", "effect:removeAllChildrenWithCleanup(true)"},
        {"the model removed", "for _, l in ipairs(root:getChildren()) do l:removeAllChildren() end"},
        {"the model kept and hung in the scene",
         "for _, l in ipairs(root:getChildren()) do for _, m in ipairs(l:getChildren()) do\n"
         "  m:retain(); m:removeFromParent(); scene:addChild(m); m:release() end end"},
        {"the tree kept past the effect",
         "root:retain(); effect:removeFromParent(); effect = nil; kept = root"},
    };
    for (const auto& r : routes) {
        ASSERT_EQ(run(kEffect), "");
        frames(2);
        ASSERT_EQ(run(r.code), "") << r.route;
        frames(2);
        ASSERT_EQ(run("if kept then scene:addChild(kept); kept:release() end\n"
                      "if effect then effect:play() end"),
                  "")
            << r.route;
        frames(12);
        ASSERT_EQ(run("scene:removeAllChildren(); effect = nil; root = nil; kept = nil"), "");
        frames(1);
    }
}

// Callbacks remove, stop or replace their effect, or take its tree away, from inside.
TEST_F(FxHeldObjectsTest, CallbacksMayRemoveOrReplaceTheirEffect) {
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"a frame removes the effect", "effect:insertCallBack(3, function() effect:removeFromParent() end)"},
        {"a frame removes the tree", "effect:insertCallBack(3, function() effect:removeAllChildren() end)"},
        {"a frame replaces itself",
         "effect:insertCallBack(3, function() effect:insertCallBack(3, function() end) end)"},
        {"the end removes the effect", "effect:setLoopCount(1); effect:setEndCallBack(function()\n"
                                       "  effect:removeFromParent() end)"},
        {"the end replaces itself",
         "effect:setLoopCount(1); effect:setEndCallBack(function()\n"
         "  effect:setEndCallBack(function() end); effect:removeAllChildren() end)"},
        {"the end plays again", "effect:setLoopCount(1); effect:setEndCallBack(function()\n"
                                "  effect:setEndCallBack(nil); effect:play() end)"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(kEffect), "");
        frames(1);
        ASSERT_EQ(run(c.code), "") << c.what;
        frames(15);
        ASSERT_EQ(run("scene:removeAllChildren(); effect = nil; root = nil"), "");
        frames(1);
    }
}

// The effect's own handlers take it away in the walk that enters it (the scene entering again
// through the stack), or from the update step that calls them, and drop it: the override and
// the step after them find it still there. The tree alone holds the effect when they run.
TEST_F(FxHeldObjectsTest, HandlersTakeTheEffectAwayInItsEnterOrUpdate) {
    const char* const handlers[] = {
        "effect:registerScriptHandler(function(e) if e == 'enter' then calls = calls + 1\n"
        "  effect:removeFromParent() effect = nil collectgarbage() end end)\n"
        "director:pushScene(gx.Scene:create())",
        "effect:registerScriptHandler(function(e) if e == 'enter' then calls = calls + 1\n"
        "  holder:removeAllChildren() effect = nil collectgarbage() end end)\n"
        "director:pushScene(gx.Scene:create())",
        "effect:scheduleUpdateWithPriorityLua(function() if effect then calls = calls + 1\n"
        "  effect:removeFromParent() effect = nil collectgarbage() end end, 0)",
    };
    ASSERT_EQ(run("director = gx.Director:getInstance()"), "");
    for (const char* handler : handlers) {
        SCOPED_TRACE(handler);
        ASSERT_EQ(run("calls = 0 holder = gx.Node:create() scene:addChild(holder)\n"
                      "effect = kel.FxEffect:create(path) effect:setLoopCount(0) effect:play()\n"
                      "holder:addChild(effect) holder:addChild(gx.Node:create())"),
                  "");
        frames(1);
        ASSERT_EQ(run(handler), "");
        frames(2);
        ASSERT_EQ(run("if director:getRunningScene() ~= scene then director:popScene() end"), "");
        frames(2);
        ASSERT_EQ(run("assert(calls == 1, 'the handler ran ' .. calls .. ' times')\n"
                      "holder:removeFromParent() holder = nil effect = nil collectgarbage()"),
                  "");
        frames(1);
    }
}
