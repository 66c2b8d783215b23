/*
 * Checks how handlers and values written in Lua reach the engine's nodes and layers, and which
 * error texts wrong calls raise. A test builds its objects as script globals with run(), puts one
 * in a running scene with runScene() where events are needed, and sends touches and keys through
 * the Director's dispatcher. Handlers append to the shared script table calls, which calls() joins
 * and empties, so an expectation covers just what happened since the one before. Where C++ must
 * call an object directly, it fetches it from its global through LuaBinding::toObject.
 */
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "ScriptingTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "event/EventDispatcher.h"
#include "event/EventKeyboard.h"
#include "event/EventTouch.h"
#include "event/Touch.h"
#include "scheduler/Scheduler.h"
#include "scripting/LuaBinding.h"

namespace gxtest {
namespace {

// A Director without a view, the engine installed before any node is made (nodes take the
// engine's kind when they are built), and a script global "calls" that handlers append to.
class LuaNodeHandlersTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
        director = gx::Director::getInstance();
        director->getEventDispatcher()->setEnabled(true);
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do\n"
            "    local v = select(i, ...)\n"
            "    if type(v) == 'table' then v = table.concat(v, ',') end\n"
            "    parts[#parts + 1] = tostring(v)\n"
            "  end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end");
    }
    void TearDown() override {
        // The pool is emptied first, so what it alone still holds is released while the Director
        // and the script engine are both there. The engine is taken out once the Director is
        // destroyed, and the base class tears down last.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        destroyDirector();
        gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
        ScriptingTest::TearDown();
    }

    void run(const std::string& code) {
        // ASSERT_EQ returns from run() alone: after a chunk that fails, the test is marked failed
        // but its caller goes on.
        ASSERT_EQ(luaL_dostring(_luaState, code.c_str()), 0) << lua_tostring(_luaState, -1);
    }
    // The error text a chunk raises, empty when it runs through.
    std::string errorOf(const std::string& code) {
        if (luaL_dostring(_luaState, code.c_str()) == 0)
            return "";
        // The text is copied before the stack is cleared, because the pointer belongs to Lua and
        // holds only while the value is on the stack.
        std::string text = lua_tostring(_luaState, -1);
        lua_settop(_luaState, 0);
        return text;
    }
    // Joins the records with '|' and starts a new list, so 'a' then 'b' give "a|b" and a second
    // call gives an empty string. record() looks the global up each time and so finds the new
    // table.
    std::string calls() {
        run("joined = table.concat(calls, '|'); calls = {}");
        lua_getglobal(_luaState, "joined");
        std::string text = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 1);
        return text;
    }
    // Makes the script global a running scene's only child.
    void runScene(const char* global) {
        lua_getglobal(_luaState, global);
        auto* node = static_cast<gx::Node*>(gx::LuaBinding::toObject(_luaState, -1));
        lua_pop(_luaState, 1);
        ASSERT_NE(node, nullptr);
        gx::Scene* scene = gx::Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        director->drawScene();
    }
    // Touch i is the same object in every phase, as the view keeps it.
    void touch(gx::EventTouch::EventCode code, std::vector<std::pair<float, float>> points) {
        // Point i gets touch id i, and the event holds pointers into _touches, so a test passes at
        // most two points. The coordinates reach the handler unchanged: {10, 20} arrives as 10 and
        // 20.
        gx::EventTouch event;
        event.setEventCode(code);
        for (std::size_t i = 0; i < points.size(); ++i) {
            _touches[i].setTouchInfo(static_cast<int>(i), points[i].first, points[i].second);
            event.getTouches().push_back(&_touches[i]);
        }
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    void key(gx::EventKeyboard::KeyCode code, bool pressed) {
        gx::EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    gx::Director* director = nullptr;
    gx::Touch _touches[2];
};

} // namespace

TEST_F(LuaNodeHandlersTest, NodeEventsReachScriptsInLifeCycleOrder) {
    run("parent = gx.Node:create(); child = gx.Node:create(); parent:addChild(child)\n"
        "parent:registerScriptHandler(function(e) record('parent', e) end)\n"
        "child:registerScriptHandler(function(e) record('child', e) end)");
    runScene("parent");
    // Entering and exiting reach the child before its parent, while cleanup reaches the parent
    // first.
    EXPECT_EQ(calls(), "child enter|parent enter|child enterTransitionFinish|parent enterTransitionFinish");
    run("parent:removeFromParent()");
    EXPECT_EQ(calls(), "child exitTransitionStart|parent exitTransitionStart|child exit|parent exit|"
                       "parent cleanup|child cleanup");
}

TEST_F(LuaNodeHandlersTest, OneTouchAtATimeReachesTheLayerHandler) {
    run("layer = gx.Layer:create()\n"
        "layer:registerScriptTouchHandler(function(phase, x, y)\n"
        "  record(phase, x, y); return phase ~= 'began' or x < 500 end)\n"
        "layer:setTouchEnabled(true)");
    runScene("layer");
    touch(gx::EventTouch::EventCode::BEGAN, {{10, 20}});
    touch(gx::EventTouch::EventCode::MOVED, {{15, 25}});
    touch(gx::EventTouch::EventCode::ENDED, {{15, 25}});
    EXPECT_EQ(calls(), "began 10 20|moved 15 25|ended 15 25");

    // A began the handler does not claim gets no later phases.
    touch(gx::EventTouch::EventCode::BEGAN, {{600, 20}});
    touch(gx::EventTouch::EventCode::CANCELLED, {{600, 20}});
    EXPECT_EQ(calls(), "began 600 20");
}

TEST_F(LuaNodeHandlersTest, AllTouchesAtOnceArriveAsOneTable) {
    // The second argument, true, asks for all touches in one call. The handler gets a flat table
    // of x, y and id for each touch, so {1, 2} and {3, 4} with ids 0 and 1 read 1,2,0,3,4,1.
    run("layer = gx.Layer:create()\n"
        "layer:registerScriptTouchHandler(function(phase, points) record(phase, points) end, true)\n"
        "layer:setTouchEnabled(true)");
    runScene("layer");
    touch(gx::EventTouch::EventCode::BEGAN, {{1, 2}, {3, 4}});
    EXPECT_EQ(calls(), "began 1,2,0,3,4,1");
    run("record(layer:isTouchEnabled(), layer:getTouchMode(), layer:isSwallowsTouches())");
    EXPECT_EQ(calls(), "true 0 true");
}

TEST_F(LuaNodeHandlersTest, TouchSettingsReadNilUntilTheFirstSwitch) {
    // select('#') counts returned values: before the first switch the getter returns none at all,
    // hence 0. After setTouchEnabled(false) it returns a real false.
    run("layer = gx.Layer:create(); record(select('#', layer:isTouchEnabled()))\n"
        "layer:setTouchEnabled(false); record(layer:isTouchEnabled())");
    EXPECT_EQ(calls(), "0|false");
}

TEST_F(LuaNodeHandlersTest, KeypadEventsFromScriptSwitchAndFromTheLayerItself) {
    // The script switch sends on release only.
    run("layer = gx.Layer:create()\n"
        "layer:registerScriptKeypadHandler(function(k) record(k) end)\n"
        "layer:setKeyboardEnabled(true)");
    runScene("layer");
    key(gx::EventKeyboard::KeyCode::KEY_BACK, true);
    key(gx::EventKeyboard::KeyCode::KEY_BACK, false);
    key(gx::EventKeyboard::KeyCode::KEY_MENU, false);
    EXPECT_EQ(calls(), "backClicked|menuClicked");

    // The layer's own keyboard switch sends on press and again on release.
    run("layer:unregisterScriptKeypadHandler()\n"
        "layer:registerScriptKeypadHandler(function(k) record(k) end)");
    lua_getglobal(_luaState, "layer");
    auto* layer = static_cast<gx::Layer*>(gx::LuaBinding::toObject(_luaState, -1));
    lua_pop(_luaState, 1);
    // This is the C++ method, a different switch from the script's setKeyboardEnabled. One press
    // and one release must give two records; were the script's switch still listening after the
    // unregister, the release would add a third.
    layer->setKeyboardEnabled(true);
    key(gx::EventKeyboard::KeyCode::KEY_BACK, true);
    key(gx::EventKeyboard::KeyCode::KEY_BACK, false);
    EXPECT_EQ(calls(), "backClicked|backClicked");
}

TEST_F(LuaNodeHandlersTest, EnumerationCallsUntilTrueThenReleasesTheFunction) {
    // Three children carry the name, but the callback's true stops the search at the first, so
    // count is 1 and not 3.
    run("root = gx.Node:create()\n"
        "for i = 1, 3 do local n = gx.Node:create(); n:setName('kid'); root:addChild(n) end\n"
        "local count = 0\n"
        "local back = root:enumerateChildren('kid', function(n) count = count + 1; return true end)\n"
        "record(count, back == root)");
    EXPECT_EQ(calls(), "1 true");
}

TEST_F(LuaNodeHandlersTest, TablesAndNumberFormsAndUpdateHandler) {
    // Sizes go in as two numbers or as a table, and setContentSize returns the node, so calls can
    // be chained. The quaternion z = 1, w = 0 is a half turn, reported as -180; adding 0.5 before
    // math.floor rounds to the nearest whole number and hides small float errors.
    run("n = gx.Node:create()\n"
        "n:setContentSize(10, 20); n:setAnchorPoint({x = 0.5, y = 0.25})\n"
        "local s = n:getContentSize(); local a = n:getAnchorPoint()\n"
        "record(s.width, s.height, a.x, a.y)\n"
        "n:setContentSize({width = 3, height = 4}):setPosition(7, 8)\n"
        "record(n:getPosition())\n"
        "n:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 0})\n"
        "n:setRotationQuat({z = 1, w = 0})\n"
        "record(math.floor(n:getRotation() + 0.5))");
    EXPECT_EQ(calls(), "10 20 0.5 0.25|7 8|-180");

    run("n:scheduleUpdateWithPriorityLua(function(dt) record('tick', dt) end, 0)");
    run("n2 = gx.Node:create()");
    lua_getglobal(_luaState, "n");
    auto* node = static_cast<gx::Node*>(gx::LuaBinding::toObject(_luaState, -1));
    lua_pop(_luaState, 1);
    // The node is in no scene, so update() is called by hand; the call after unscheduleUpdate()
    // must record nothing.
    node->update(0.5f);
    node->unscheduleUpdate();
    node->update(0.5f);
    EXPECT_EQ(calls(), "tick 0.5");
}

// Two running nodes that register their update handler anew from inside it: each runs once a
// frame, and the pass ends (they once leapfrogged each other without end).
TEST_F(LuaNodeHandlersTest, UpdateHandlersRegisteredAnewFromInsideRunOnceAFrame) {
    // Registering anew puts a node behind the others of its priority: the first pass runs a, b, c,
    // and as a and b registered again during it, the second runs c, a, b. The limit of 50 records
    // ends the re-registering, so an endless pass would show as a failed comparison and not as a
    // hang.
    run("root = gx.Node:create()\n"
        "local function again(node, name)\n"
        "  local function tick()\n"
        "    record(name)\n"
        "    if #calls < 50 then node:scheduleUpdateWithPriorityLua(tick, 0) end\n"
        "  end\n"
        "  node:scheduleUpdateWithPriorityLua(tick, 0)\n"
        "end\n"
        "a = gx.Node:create(); b = gx.Node:create(); c = gx.Node:create()\n"
        "root:addChild(a); root:addChild(b); root:addChild(c)\n"
        "again(a, 'a'); again(b, 'b')\n"
        "c:scheduleUpdateWithPriorityLua(function() record('c') end, 0)");
    runScene("root");
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(calls(), "a|b|c");
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(calls(), "c|a|b");
}

TEST_F(LuaNodeHandlersTest, ErrorTexts) {
    run("n = gx.Node:create(); n:retain()");
    // Each row: the chunk, the text it raises.
    const std::pair<const char*, const char*> cases[] = {
        {"n:getPosition(1, 2, 3)", "gx.Node:getPosition function in Node has wrong number of arguments: 3, "
                                   "was expecting 0\n"},
        {"n:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 0})",
         "gx.Node:setAdditionalTransform has wrong number of arguments: 1, was expecting 1 \n"},
        {"n:setAdditionalTransform({1, 2, 3})",
         "gx.Node:setAdditionalTransform has wrong number of arguments: 1, was expecting 1 \n"},
        {"n:setRotationQuat(5)",
         "gx.Node:setRotationQuat has wrong number of arguments: 1, was expecting 1 \n"},
        {"n:registerScriptHandler()", "gx.Node:registerScriptHandler has wrong number of arguments: 0, was "
                                      "expecting 1\n"},
        {"gx.Layer:create():registerScriptTouchHandler()",
         "gx.Layer:registerScriptTouchHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"n:enumerateChildren('x')",
         "enumerateChildren has wrong number of arguments: 1, was expecting 2 \n"},
    };
    // The text is searched for, not compared whole, so a position in front does not matter. One
    // argument of the wrong shape, such as a transform without ty, is reported as a count with 1
    // on both sides.
    for (const auto& c : cases)
        EXPECT_NE(errorOf(c.first).find(c.second), std::string::npos)
            << c.first << " -> " << errorOf(c.first);

    // The script's retain is given back here and the pool's hold goes with the clear, so the node
    // is destroyed while the global n still refers to it. Calls through n then raise an error
    // instead of reaching the node.
    run("n:release()");
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(errorOf("n:setContentSize(1, 2)"), "invalid 'cobj' in function 'lua_gx_Node_setContentSize'");
    EXPECT_EQ(errorOf("n:registerScriptHandler(print)"),
              "invalid 'self' in function 'tolua_gx_Node_registerScriptHandler'\n");
}

} // namespace gxtest
