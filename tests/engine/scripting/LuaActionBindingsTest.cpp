/*
 * Checks the action classes as Lua scripts see them: composites, path actions and function-calling
 * actions are built by script code, then looked up from C++ and stepped by hand. A typical test
 * follows one path: run() executes Lua that leaves actions in globals, global() or runGlobal()
 * fetches them by name, manager->update() moves time on, and calls() returns what the Lua function
 * record() noted. Wrong arguments go through errorOf(), whose text is compared with the expected
 * message. The helpers share one script state, manager and node, so SetUp must have built them
 * first.
 */
#include <cstdio>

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
    // The manager holds the reference from new and the node one from retain; TearDown gives both
    // back. record() counts its arguments with select('#'), so a nil among them is still written,
    // and it turns a call into one string: a node and a table tagged extra become "node
    // table:extra".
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
    // Actions go first, while their node and the script engine still exist. The pool is cleared
    // before the engine is removed, so that autoreleased actions drop their script handlers while
    // there is an engine to drop them from.
    void TearDown() override {
        manager->removeAllActions();
        node->release();
        manager->release();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
    }
    // ASSERT_EQ returns from this helper only: a failing script marks the test as failed, but the
    // caller goes on with its next line.
    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(_luaState, code.c_str()), 0) << lua_tostring(_luaState, -1);
    }
    // An empty result means the code ran without an error. After a failure the stack is emptied,
    // so messages do not pile up on it.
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
    // The cast is unchecked, so the global must hold an action. The last argument adds it
    // unpaused.
    void runGlobal(const char* name) {
        manager->addAction(static_cast<gx::Action*>(global(name)), node, false);
    }
    // Reading also empties the list, so a result covers just the calls made since the previous
    // read, joined by '|'.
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
    // The parts last 1, 0.5 and 1 seconds, so both sequences must come to 2.5. In the spawn a nil
    // stands before c: a reader that stopped there would lose c, and y would stay 0 below instead
    // of reaching 20.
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
    // The zero step starts the action; the next one carries it through its full second.
    manager->update(0.0f);
    manager->update(1.0f);
    EXPECT_EQ(node->getPosition().x, 10.0f);
    EXPECT_EQ(node->getPosition().y, 20.0f);
    EXPECT_EQ(errorOf("gx.Sequence:create()"),
              "[string \"gx.Sequence:create()\"]:1: gx.Sequence:create has wrong number of arguments: 0, "
              "was expecting 1\n");
}

TEST_F(LuaActionBindingsTest, PathConstructorsReadPointTables) {
    // A point may leave out a coordinate, as {x = 10} does. A tension that is not a number yields
    // nil without raising an error, which run() would report.
    run("spline = gx.CardinalSplineBy:create(2, {{x = 0, y = 0}, {x = 10}, {x = 10, y = 10}}, 0.25)\n"
        "bezier = gx.BezierBy:create(1, {{x = 0, y = 10}, {x = 10, y = 10}, {x = 10, y = 0}, {x = 99}})\n"
        "badTension = gx.CardinalSplineBy:create(1, {{x = 1}}, 'loose')");
    auto* spline = static_cast<gx::CardinalSplineBy*>(global("spline"));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->getPoints()->count(), 3);
    EXPECT_EQ(spline->getPoints()->getControlPointAtIndex(1).x, 10.0f);
    EXPECT_EQ(global("badTension"), nullptr);
    runGlobal("bezier");
    manager->update(0.0f);
    manager->update(1.0f);
    EXPECT_EQ(node->getPosition().x, 10.0f); // the fourth point is ignored
    EXPECT_EQ(node->getPosition().y, 0.0f);
    // Too few points do raise an error, and the two classes word it differently: an empty path
    // holds no point, while a bezier names the number it got.
    EXPECT_EQ(errorOf("gx.CatmullRomTo:create(1, {})"),
              "[string \"gx.CatmullRomTo:create(1, {})\"]:1: gx.CatmullRomTo:create: argument 2 ('points') "
              "holds no point; a table of {x =, y =} is needed");
    EXPECT_EQ(errorOf("gx.BezierTo:create(1, {{x = 1}, {x = 2}})"),
              "[string \"gx.BezierTo:create(1, {{x = 1}, {x = 2}})\"]:1: gx.BezierTo:create: argument 2 "
              "('points') holds 2 points; three are needed, the two control points and the end");
}

TEST_F(LuaActionBindingsTest, CallFuncPassesTheExtraTableOnTheFirstRunOnly) {
    // Each round of the repeat is a 0.5 second delay and then the call, so three steps of 0.5 make
    // three calls. The 7 given to the plain action is not a table and is dropped; passed on, it
    // would show as "node 7".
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
    // An id of 0 stands for no handler, so the copy needs one that is neither 0 nor the
    // original's.
    const int originalId = handlers->getObjectHandler(original, Type::CALLFUNC);
    const int copyId = handlers->getObjectHandler(copy.get(), Type::CALLFUNC);
    EXPECT_NE(copyId, 0);
    EXPECT_NE(copyId, originalId);
    manager->addAction(copy.get(), node, false);
    manager->update(0.0f);
    EXPECT_EQ(calls(), "clone node");

    // Without a script function there is nothing to register for a copy, and clone() answers null.
    gx::LuaCallFunc* bare = new gx::LuaCallFunc();
    EXPECT_EQ(bare->clone(), nullptr);
    bare->release();
}

TEST_F(LuaActionBindingsTest, CompositesRefuseObjectsThatAreNotActions) {
    // The slots take the class, the argument and the expected kind. Called with ':', the class
    // table is argument 1, so a node given second is reported as "argument #3 is 'gx.Node'". For a
    // list, the whole table is argument 2 and both kinds read "array of".
    const std::string expected = "error in function 'tolua_gx_%s_create'.\n     argument #%s; "
                                 "%s'gx.FiniteTimeAction' expected.\n";
    struct Case {
        const char* code;
        const char* cls;
        const char* argument;
        const char* expectedKind;
    };
    for (const Case& c : {
             Case{"gx.Sequence:create(gx.DelayTime:create(1), gx.Node:create())", "Sequence",
                  "3 is 'gx.Node'", ""},
             Case{"gx.Spawn:create(gx.AABB:new(), gx.DelayTime:create(1))", "Spawn", "2 is 'gx.AABB'", ""},
             Case{"gx.Sequence:create(io.stdout)", "Sequence", "2 is '[undefined]'", ""},
             Case{"gx.Spawn:create({gx.DelayTime:create(1), gx.Node:create()})", "Spawn",
                  "2 is array of 'table'", "array of "},
         }) {
        char text[256];
        std::snprintf(text, sizeof text, expected.c_str(), c.cls, c.argument, c.expectedKind);
        // The error comes before the assignment, so made must still be nil afterwards.
        const std::string error = errorOf(std::string("made = ") + c.code);
        EXPECT_NE(error.find(text), std::string::npos) << c.code << ": " << error;
        EXPECT_EQ(global("made"), nullptr) << c.code;
    }
}

TEST_F(LuaActionBindingsTest, ACallFuncWithoutAFunctionIsAnActionThatCallsNothing) {
    // Neither 7 nor nil is a function, yet both calls must give an action. In the sequence they
    // must not block the third one, which alone records something.
    run("call = gx.CallFunc:create(7)\n"
        "withExtra = gx.CallFunc:create(nil, {tag = 'x'})\n"
        "seq = gx.Sequence:create(call, withExtra, gx.CallFunc:create(function(...) record('after') end))");
    auto* call = global("call");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(gx::ScriptHandlerMgr::getInstance()->getObjectHandler(
                  call, gx::ScriptHandlerMgr::HandlerType::CALLFUNC),
              0);
    ASSERT_NE(global("withExtra"), nullptr);
    runGlobal("seq");
    manager->update(0.0f);
    manager->update(0.0f);
    EXPECT_EQ(calls(), "after");
}

TEST_F(LuaActionBindingsTest, TheExtraTableGoesWithAnActionThatNeverRan) {
    // The weak table watches the extra table without keeping it alive. Once the block ends, its
    // local is gone too, and only the action can still hold the table.
    run("held = setmetatable({}, {__mode = 'v'})\n"
        "do local extra = {tag = 'extra'}; held[1] = extra\n"
        "   gx.CallFunc:create(function() end, extra) end");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // Finalizers run by the first collection can let go of more objects, which the second one then
    // takes.
    run("collectgarbage(); collectgarbage(); gone = held[1] == nil");
    lua_getglobal(_luaState, "gone");
    EXPECT_TRUE(lua_toboolean(_luaState, -1));
    lua_pop(_luaState, 1);
}

// An action that steps after the script engine went calls no script and builds no new engine.
TEST_F(LuaActionBindingsTest, ActionsThatRunAfterTheEngineWentBuildNoNewOne) {
    // The step function drives the action directly, without the manager. It is a plain pointer, so
    // the lambdas below can capture nothing.
    struct Case {
        const char* code;
        void (*step)(gx::Action* action, gx::Node* target);
    };
    for (const Case& c : {
             Case{"made = gx.CallFunc:create(function(...) record(...) end, {tag = 'x'})",
                  [](gx::Action*action, gx::Node*target) {
                      action->startWithTarget(target);
                      action->step(0.0f);
                  }},
             Case{"made = gx.ActionFloat:create(1, 0, 1, function(v) record(v) end)",
                  [](gx::Action*action, gx::Node*target) {
                      action->startWithTarget(target);
                      action->step(0.5f);
                  }},
         }) {
        run(c.code);
        // This reference keeps the action alive when the script state that made it is deleted. It
        // must be taken first, since global() reads that state.
        gx::RefPtr<gx::Ref> action(global("made"));
        ASSERT_TRUE(action) << c.code;
        // The holder owns the engine: this deletes it.
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ASSERT_FALSE(gx::LuaEngine::hasInstance());
        c.step(static_cast<gx::Action*>(action.get()), node);
        EXPECT_FALSE(gx::LuaEngine::hasInstance()) << c.code;
        // A new engine for the rest; the action's handlers go with it through the new one.
        _engine = gx::LuaEngine::getInstance();
        // The fixture's pointers still refer to the deleted engine. They must be renewed before
        // run() or TearDown uses them.
        _stack = _engine->getLuaStack();
        _luaState = _stack->getLuaState();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        action.reset();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        // The new state has none of the old globals, so the list and record() are made again for
        // the next case.
        run("calls = {}; function record(...) calls[#calls + 1] = table.concat({...}, ' ') end");
    }
}

} // namespace gxtest
