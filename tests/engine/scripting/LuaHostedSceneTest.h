#pragma once

#include <string>

#include <lua.hpp>

#include "ScriptingTestSupport.h"
#include "TestPaths.h"
#include "base/ScriptEngineHolder.h"
#include "engine/ui/WidgetTestSupport.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/LuaUiManualBindings.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {

// The scene as the global "scene"; record(...) appends a line to "calls", and the chunk's
// values come back as text.
class LuaHostedSceneTest : public uitest::HostedSceneTest {
protected:
    void SetUp() override {
        HostedSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        loggedLines().clear();
        gx::setLogConsoleSink(collectLine);
        _engine = gx::LuaEngine::getInstance();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        L = _engine->getLuaStack()->getLuaState();
        gx::registerUiManualBindings(L);
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        lua_pushstring(L, VOSTEL_TEST_DATA "/sprites/sheet.png");
        lua_setglobal(L, "sheet");
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end\n"
            // A touchable 400 x 90 panel.
            "function panel(name)\n"
            "  local item = gxui.Layout:create()\n"
            "  item:setName(name)\n"
            "  item:setContentSize({width = 400, height = 90})\n"
            "  item:setTouchEnabled(true)\n"
            "  return item\n"
            "end\n"
            // A 400 x 400 list at (280, 120) of ten touchable panels, its top shown.
            "function makeList()\n"
            "  local list = gxui.ListView:create()\n"
            "  list:setContentSize({width = 400, height = 400})\n"
            "  list:setPosition(280, 120)\n"
            "  for i = 0, 9 do list:pushBackCustomItem(panel(tostring(i))) end\n"
            "  scene:addChild(list)\n"
            "  list:jumpToTop()\n"
            "  return list\n"
            "end");
    }
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        delete gx::LuaEngine::getInstance();
        gx::setLogConsoleSink(nullptr);
        HostedSceneTest::TearDown();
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
    // Frames that also drain the autorelease pool, so only the scene and the scripts'
    // objects that something retains live on.
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(1.0f / 60);
    }
    // A drag from (480, 300) up by dy in ten moves.
    void drag(float dy) {
        began(480, 300);
        for (int i = 1; i <= 10; ++i)
            moved(480, 300 + dy * static_cast<float>(i) / 10);
        ended(480, 300 + dy);
    }

    gx::LuaEngine* _engine = nullptr;
    lua_State* L = nullptr;
};

} // namespace gxtest
