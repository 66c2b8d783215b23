#include "2d/Node.h"
#include "ScriptingTestSupport.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionManager.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "base/ScriptEngineHolder.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaCallFunc.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gxtest {
namespace {

// Scripts build actions here and run them on a node stepped by the test's own manager.
class LuaActionBindingsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        manager = new gx::ActionManager();
        node = gx::Node::create();
        node->retain();
        node->setActionManager(manager);
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do\n"
            "    local v = select(i, ...)\n"
            "    if type(v) == 'table' then v = 'table:' .. tostring(v.tag) end\n"
            "    if type(v) == 'userdata' then v = 'node' end\n"
            "    parts[#parts + 1] = tostring(v)\n"
            "  end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end");
    }
    void TearDown() override {
        manager->removeAllActions();
        node->release();
        manager->release();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
    }
    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(_luaState, code.c_str()), 0) << lua_tostring(_luaState, -1);
    }
    std::string errorOf(const std::string& code) {
        if (luaL_dostring(_luaState, code.c_str()) == 0)
            return "";
        std::string text = lua_tostring(_luaState, -1);
        lua_settop(_luaState, 0);
        return text;
    }
    // The engine object under a script global, null for nil.
    gx::Ref* global(const char* name) {
        lua_getglobal(_luaState, name);
        auto* object = static_cast<gx::Ref*>(gx::LuaBinding::toObject(_luaState, -1));
        lua_pop(_luaState, 1);
        return object;
    }
    void runGlobal(const char* name) {
        manager->addAction(static_cast<gx::Action*>(global(name)), node, false);
    }
    std::string calls() {
        run("joined = table.concat(calls, '|'); calls = {}");
        lua_getglobal(_luaState, "joined");
        std::string text = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 1);
        return text;
    }

    gx::ActionManager* manager = nullptr;
    gx::Node* node = nullptr;
};

} // namespace

TEST_F(LuaActionBindingsTest, CompositesTakeArgumentsOrOneTableAndSkipNonObjects) {
    run("a = gx.MoveBy:create(1, {x = 10, y = 0}); b = gx.DelayTime:create(0.5)\n"
        "c = gx.MoveBy:create(1, {x = 0, y = 20})\n"
        "listed = gx.Sequence:create(a, b, c); tabled = gx.Sequence:create({a, b, c})\n"
        "spawn = gx.Spawn:create(a, nil, c)");
    auto* listed = static_cast<gx::Sequence*>(global("listed"));
    auto* tabled = static_cast<gx::Sequence*>(global("tabled"));
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(tabled, nullptr);
    EXPECT_EQ(listed->getDuration(), 2.5f);
    EXPECT_EQ(tabled->getDuration(), 2.5f);
    auto* spawn = static_cast<gx::Spawn*>(global("spawn"));
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->getDuration(), 1.0f);
    runGlobal("spawn");
    manager->update(0.0f);
    manager->update(1.0f);
    EXPECT_EQ(node->getPosition().x, 10.0f);
    EXPECT_EQ(node->getPosition().y, 20.0f);
    EXPECT_EQ(errorOf("gx.Sequence:create()"),
              "[string \"gx.Sequence:create()\"]:1: gx.Sequence:create has wrong number of arguments: 0, "
              "was expecting 1\n");
}

TEST_F(LuaActionBindingsTest, PathConstructorsReadPointTables) {
    run("spline = gx.CardinalSplineBy:create(2, {{x = 0, y = 0}, {x = 10}, {x = 10, y = 10}}, 0.25)\n"
        "bezier = gx.BezierBy:create(1, {{x = 0, y = 10}, {x = 10, y = 10}, {x = 10, y = 0}, {x = 99}})\n"
        "short = gx.BezierTo:create(1, {{x = 1}, {x = 2}})\n"
        "badTension = gx.CardinalSplineBy:create(1, {{x = 1}}, 'loose')");
    auto* spline = static_cast<gx::CardinalSplineBy*>(global("spline"));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->getPoints()->count(), 3);
    EXPECT_EQ(spline->getPoints()->getControlPointAtIndex(1).x, 10.0f);
    EXPECT_EQ(global("short"), nullptr);
    EXPECT_EQ(global("badTension"), nullptr);
    runGlobal("bezier");
    manager->update(0.0f);
    manager->update(1.0f);
    EXPECT_EQ(node->getPosition().x, 10.0f); // the fourth point is ignored
    EXPECT_EQ(node->getPosition().y, 0.0f);
    EXPECT_EQ(errorOf("gx.CatmullRomTo:create(1, {})"),
              "[string \"gx.CatmullRomTo:create(1, {})\"]:1: gx.CatmullRomTo:create has wrong number of "
              "arguments: 2, was expecting 2\n");
}

TEST_F(LuaActionBindingsTest, CallFuncPassesTheExtraTableOnTheFirstRunOnly) {
    run("call = gx.CallFunc:create(function(...) record(...) end, {tag = 'extra'})\n"
        "repeated = gx.Repeat:create(gx.Sequence:create(gx.DelayTime:create(0.5), call), 3)\n"
        "plain = gx.CallFunc:create(function(...) record(...) end, 7)");
    runGlobal("repeated");
    manager->update(0.0f);
    for (int i = 0; i < 3; ++i)
        manager->update(0.5f);
    EXPECT_EQ(calls(), "node table:extra|node|node");
    runGlobal("plain");
    manager->update(0.0f);
    EXPECT_EQ(calls(), "node");
}

TEST_F(LuaActionBindingsTest, ACloneCallsTheSameFunctionUnderItsOwnHandler) {
    run("call = gx.CallFunc:create(function(...) record('clone', ...) end)");
    auto* original = static_cast<gx::LuaCallFunc*>(global("call"));
    ASSERT_NE(original, nullptr);
    gx::RefPtr<gx::LuaCallFunc> copy(original->clone());
    ASSERT_TRUE(copy);
    auto* handlers = gx::ScriptHandlerMgr::getInstance();
    using Type = gx::ScriptHandlerMgr::HandlerType;
    const int originalId = handlers->getObjectHandler(original, Type::CALLFUNC);
    const int copyId = handlers->getObjectHandler(copy.get(), Type::CALLFUNC);
    EXPECT_NE(copyId, 0);
    EXPECT_NE(copyId, originalId);
    manager->addAction(copy.get(), node, false);
    manager->update(0.0f);
    EXPECT_EQ(calls(), "clone node");

    gx::LuaCallFunc* bare = new gx::LuaCallFunc();
    EXPECT_EQ(bare->clone(), nullptr);
    bare->release();
}

} // namespace gxtest
