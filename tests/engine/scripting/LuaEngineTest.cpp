#include <tolua++.h>

#include "ScriptingTestSupport.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/ScriptEngineHolder.h"
#include "base/Touch.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gxtest {
namespace {

using HandlerType = gx::ScriptHandlerMgr::HandlerType;

class Probe : public gx::Ref {};

// Handlers record their arguments in the global table "calls", one line per call.
class LuaEngineTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        engine_->executeString("calls = {}\n"
                               "local function text(v)\n"
                               "  return type(v) == 'userdata' and 'object' or tostring(v)\n"
                               "end\n"
                               "function record(...)\n"
                               "  local parts = {}\n"
                               "  for i = 1, select('#', ...) do\n"
                               "    local v = select(i, ...)\n"
                               "    if type(v) == 'table' then\n"
                               "      local items = {}\n"
                               "      for k = 1, #v do items[k] = text(v[k]) end\n"
                               "      v = table.concat(items, ',')\n"
                               "    end\n"
                               "    parts[#parts + 1] = text(v)\n"
                               "  end\n"
                               "  calls[#calls + 1] = table.concat(parts, ' ')\n"
                               "  return #calls\n"
                               "end");
    }
    void TearDown() override {
        gx::ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(&object_);
        ScriptingTest::TearDown();
    }

    void attach(HandlerType type) {
        gx::ScriptHandlerMgr::getInstance()->registerScriptHandler(&object_, handlerFor("record"), type);
    }

    std::string calls() {
        lua_getglobal(L_, "calls");
        lua_getglobal(L_, "table");
        lua_getfield(L_, -1, "concat");
        lua_pushvalue(L_, -3);
        lua_pushstring(L_, "|");
        lua_call(L_, 2, 1);
        std::string text = lua_tostring(L_, -1);
        lua_pop(L_, 3);
        engine_->executeString("calls = {}");
        return text;
    }

    Probe object_;
};

TEST_F(LuaEngineTest, NodeEventsByActionCode) {
    attach(HandlerType::NODE);
    int action = gx::kNodeOnEnter;
    gx::BasicScriptData data(&object_, &action);
    gx::ScriptEvent event(gx::kNodeEvent, &data);
    stack_->pushInt(7); // whatever lay on the stack goes
    EXPECT_EQ(engine_->sendEvent(event), 1);
    EXPECT_EQ(lua_gettop(L_), 0);
    for (action = 1; action <= 5; ++action)
        engine_->sendEvent(event);
    EXPECT_EQ(calls(), "enter|exit|enterTransitionFinish|exitTransitionStart|cleanup");

    gx::BasicScriptData noValue(&object_, nullptr);
    gx::ScriptEvent bare(gx::kNodeEvent, &noValue);
    EXPECT_EQ(engine_->sendEvent(bare), 0);
    gx::ScriptEvent action12(gx::kScriptActionEvent, &data);
    EXPECT_EQ(engine_->sendEvent(action12), 0);
    EXPECT_EQ(calls(), "");
}

TEST_F(LuaEngineTest, KeypadScheduleAndCommonEvents) {
    attach(HandlerType::KEYPAD);
    for (int key : {6, 7, 18}) {
        gx::KeypadScriptData data(key, &object_);
        gx::ScriptEvent event(gx::kKeypadEvent, &data);
        engine_->sendEvent(event);
    }
    EXPECT_EQ(calls(), "backClicked|menuClicked");

    gx::SchedulerScriptData schedule(handlerFor("record"), 0.5f);
    gx::ScriptEvent scheduleEvent(gx::kScheduleEvent, &schedule);
    EXPECT_EQ(engine_->sendEvent(scheduleEvent), 1);
    EXPECT_EQ(engine_->executeSchedule(handlerFor("record"), 0.25f), 2);
    EXPECT_EQ(engine_->executeSchedule(0, 0.25f), 0);
    EXPECT_EQ(calls(), "0.5|0.25");

    // An empty type name pushes the source as "gx.Ref".
    tolua_usertype(L_, "gx.Ref");
    Probe source;
    gx::CommonScriptData common(handlerFor("record"), "tapped", &source, "");
    gx::ScriptEvent commonEvent(gx::kCommonEvent, &common);
    EXPECT_EQ(engine_->sendEvent(commonEvent), 1);
    EXPECT_EQ(source._luaID, static_cast<int>(source._ID));
    gx::CommonScriptData noSource(handlerFor("record"), "plain");
    gx::ScriptEvent plainEvent(gx::kCommonEvent, &noSource);
    EXPECT_EQ(engine_->sendEvent(plainEvent), 2);
    EXPECT_EQ(calls(), "tapped object|plain");
    engine_->removeScriptObjectByObject(&source);
}

TEST_F(LuaEngineTest, ControlEventWalksEverySetBit) {
    attach(HandlerType::CONTROL_TOUCH_DOWN);                                                 // bit 0
    attach(static_cast<HandlerType>(static_cast<int>(HandlerType::CONTROL_TOUCH_DOWN) + 6)); // bit 6
    tolua_usertype(L_, "gx.Ref");
    int mask = 0x41;
    gx::BasicScriptData data(&object_, &mask);
    gx::ScriptEvent event(gx::kControlEvent, &data);
    EXPECT_EQ(engine_->sendEvent(event), 2); // the second call's result
    EXPECT_EQ(calls(), "object 65|object 65");
    engine_->removeScriptObjectByObject(&object_);
}

TEST_F(LuaEngineTest, TouchEventsCarryPointsAndIds) {
    attach(HandlerType::TOUCHES);
    gx::Touch first;
    first.setTouchInfo(0, 10, 20);
    gx::Touch second;
    second.setTouchInfo(1, 30, 40);
    std::vector<gx::Touch*> touches{&first, &second};
    gx::TouchesScriptData many(2, &object_, touches);
    gx::ScriptEvent manyEvent(gx::kTouchesEvent, &many);
    EXPECT_EQ(engine_->sendEvent(manyEvent), 1);

    gx::TouchScriptData one(0, &object_, &first);
    gx::ScriptEvent oneEvent(gx::kTouchEvent, &one);
    EXPECT_EQ(engine_->sendEvent(oneEvent), 2);
    gx::TouchScriptData unknown(4, &object_, &first);
    gx::ScriptEvent unknownEvent(gx::kTouchEvent, &unknown);
    EXPECT_EQ(engine_->sendEvent(unknownEvent), 0);
    EXPECT_EQ(calls(), "ended 10,20,0,30,40,1|began 10 20");
}

TEST_F(LuaEngineTest, HandleEventByHandlerType) {
    for (const char* type : {"gx.EventCustom", "gx.Event", "gx.Touch", "gx.TableView", "gx.TableViewCell"})
        tolua_usertype(L_, type);
    for (int type : {21, 23, 31, 32, 36, 37, 38, 40, 44, 48, 57})
        attach(static_cast<HandlerType>(type));

    gx::EventCustom custom("game_event");
    gx::Touch touch;
    Probe cell;
    std::vector<gx::Touch*> touches{&touch, &touch};
    gx::Acceleration reading;
    reading.x = 0.5;
    reading.timestamp = 2;
    int code = 7;
    gx::TableCellScriptData cellRecord{&cell};
    gx::AccelerationScriptData accRecord{&reading, &custom};
    gx::KeyboardScriptData keyRecord{12, &custom};
    gx::TouchEventScriptData touchRecord{&touch, &custom};
    gx::TouchesEventScriptData touchesRecord{touches, &custom};
    gx::MouseScriptData mouseRecord{&custom};
    struct Case {
        int type;
        void* value;
    };
    for (const Case& c : {Case{21, &code}, Case{23, &cellRecord}, Case{31, &code}, Case{32, &code},
                          Case{36, &accRecord}, Case{37, &custom}, Case{38, &keyRecord},
                          Case{40, &touchRecord}, Case{44, &touchesRecord}, Case{48, &mouseRecord}}) {
        SCOPED_TRACE(c.type);
        gx::BasicScriptData data(&object_, c.value);
        stack_->pushInt(1);
        EXPECT_GT(engine_->handleEvent(c.type, &data), 0);
        EXPECT_EQ(lua_gettop(L_), 0);
    }
    EXPECT_EQ(calls(), "object|object object|7||object 0.5 0 0 2|object|12 object|object object|"
                       "object,object object|object");

    // Focus handlers are called by their binding; missing values call nothing.
    gx::BasicScriptData focus(&object_, &custom);
    EXPECT_EQ(engine_->handleEvent(57, &focus), 0);
    gx::BasicScriptData empty(&object_, nullptr);
    EXPECT_EQ(engine_->handleEvent(37, &empty), 0);
    EXPECT_EQ(calls(), "");
    engine_->removeScriptObjectByObject(&object_);
    engine_->removeScriptObjectByObject(&custom);
    engine_->removeScriptObjectByObject(&touch);
    engine_->removeScriptObjectByObject(&cell);
}

TEST_F(LuaEngineTest, DataSourceQuestionsUseTheReader) {
    tolua_usertype(L_, "gx.TableView");
    engine_->executeString("function size(view, i) return i * 10, i * 20 end");
    auto* mgr = gx::ScriptHandlerMgr::getInstance();
    mgr->registerScriptHandler(&object_, handlerFor("size"), static_cast<HandlerType>(27));
    long long index = 3;
    gx::TableDataSourceScriptData record{&index};
    gx::BasicScriptData data(&object_, &record);
    double width = 0;
    double height = 0;
    EXPECT_EQ(engine_->handleEvent(27, &data, 5,
                                   [&](lua_State* L, int n) {
                                       EXPECT_EQ(n, 2);
                                       width = lua_tonumber(L, -2);
                                       height = lua_tonumber(L, -1);
                                       lua_pop(L, n);
                                   }),
              1);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 60);
    EXPECT_EQ(engine_->handleEvent(28, &data, 1, nullptr), 0); // no handler
    EXPECT_EQ(engine_->handleEvent(27, &data, 0, nullptr), 0);
    EXPECT_EQ(engine_->handleEvent(30, &data, 1, nullptr), 0);
    engine_->removeScriptObjectByObject(&object_);
}

TEST_F(LuaEngineTest, HandlerRegistryReleasesFunctions) {
    auto* mgr = gx::ScriptHandlerMgr::getInstance();
    const int node = handlerFor("record");
    mgr->registerScriptHandler(&object_, node, HandlerType::NODE);
    EXPECT_EQ(mgr->getObjectHandler(&object_, HandlerType::NODE), node);
    EXPECT_EQ(mgr->addCustomHandler(&object_, handlerFor("record")), HandlerType::EVENT_CUSTOM_BEGAN);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&object_, handlerFor("record"))), 10001);

    // Replacing a handler releases the old function.
    mgr->registerScriptHandler(&object_, handlerFor("record"), HandlerType::NODE);
    EXPECT_FALSE(stack_->pushFunctionByHandler(node));

    engine_->removeScriptObjectByObject(&object_);
    EXPECT_EQ(mgr->getObjectHandler(&object_, HandlerType::NODE), 0);
    EXPECT_EQ(mgr->getObjectHandler(nullptr, HandlerType::NODE), 0);
}

TEST_F(LuaEngineTest, EngineOperationsLeaveTheStackEmpty) {
    engine_->executeString("function __onParseConfig(t, s) record(t, s) return t end");
    EXPECT_TRUE(engine_->parseConfig(3, "cfg"));
    EXPECT_FALSE(engine_->parseConfig(0, "cfg"));
    EXPECT_EQ(calls(), "3 cfg|0 cfg");
    stack_->clean();

    stack_->pushInt(1);
    EXPECT_EQ(engine_->executeString("return 4"), 4);
    EXPECT_EQ(lua_gettop(L_), 0);
    EXPECT_EQ(engine_->reallocateScriptHandler(999999), -1);
    EXPECT_EQ(lua_gettop(L_), 0);
    EXPECT_EQ(engine_->getScriptType(), gx::kScriptTypeLua);
    EXPECT_FALSE(engine_->isCalledFromScript());
    EXPECT_FALSE(engine_->handleAssert("outside"));
}

TEST_F(LuaEngineTest, NewEngineHasNewStateAndFreshHandlerIds) {
    const int before = handlerFor("record");
    engine_->executeString("marker = 1");
    delete engine_;
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    engine_ = gx::LuaEngine::getInstance();
    stack_ = engine_->getLuaStack();
    L_ = stack_->getLuaState();
    EXPECT_EQ(engine_->executeString("return marker == nil"), 1);
    engine_->executeString("function record() end");
    EXPECT_GT(handlerFor("record"), before);
}

TEST_F(LuaEngineTest, HolderOwnsTheInstalledEngine) {
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine_);
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine(); // deletes it
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    engine_ = gx::LuaEngine::getInstance();
    stack_ = engine_->getLuaStack();
    L_ = stack_->getLuaState();
    EXPECT_EQ(engine_->executeString("return calls == nil"), 1);
}

} // namespace
} // namespace gxtest
