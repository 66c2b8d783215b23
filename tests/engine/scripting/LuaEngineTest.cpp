/*
 * Feeds events to the script engine the way the C++ side does and checks which Lua function ran,
 * with which arguments. An event is a data record wrapped in a gx::ScriptEvent, or passed with a
 * handler type to handleEvent; the engine finds the function registered for the object and calls
 * it. The function here is usually record(), which returns the number of calls so far, so an
 * engine result of 0 means that nothing was called and 2 means the second call. The last tests
 * cover handler ids, the Lua stack and replacing the engine itself.
 */
#include <tolua++.h>

#include "ScriptingTestSupport.h"
#include "base/ScriptEngineHolder.h"
#include "event/EventAcceleration.h"
#include "event/EventCustom.h"
#include "event/Touch.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gxtest {
namespace {

using HandlerType = gx::ScriptHandlerMgr::HandlerType;

// An engine object with no behaviour of its own. Tests keep it on the stack or in the fixture, so
// script references to it have to be removed before it goes.
class Probe : public gx::Ref {};

// Handlers record their arguments in the global table "calls", one line per call.
class LuaEngineTest : public ScriptingTest {
protected:
    // record() writes userdata as "object", since an address would differ in each run, and joins a
    // table's items with commas. A call without arguments still adds an empty line, so it is not
    // lost.
    void SetUp() override {
        ScriptingTest::SetUp();
        _engine->executeString("calls = {}\n"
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
    // Handlers are taken off while both the object and the Lua state exist, since releasing them
    // reaches into that state.
    void TearDown() override {
        gx::ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(&_object);
        ScriptingTest::TearDown();
    }

    // Each handlerFor() call gives an id of its own, even for the same function, so handlers can
    // be released one by one.
    void attach(HandlerType type) {
        gx::ScriptHandlerMgr::getInstance()->registerScriptHandler(&_object, handlerFor("record"), type);
    }

    // Gives the recorded lines joined by "|" and empties the table, which also makes record()
    // count from 1 again.
    std::string calls() {
        lua_getglobal(_luaState, "calls");
        lua_getglobal(_luaState, "table");
        lua_getfield(_luaState, -1, "concat");
        // The stack holds calls, table, concat, so index -3 is the list to join. After the call,
        // calls, table and the text remain, which is why three are popped.
        lua_pushvalue(_luaState, -3);
        lua_pushstring(_luaState, "|");
        lua_call(_luaState, 2, 1);
        // Copied before the pop, because Lua may free the string once it is off the stack.
        std::string text = lua_tostring(_luaState, -1);
        lua_pop(_luaState, 3);
        _engine->executeString("calls = {}");
        return text;
    }

    Probe _object;
};

// The data record holds a pointer to the action code, so changing the variable changes what the
// same event means when it is sent again.
TEST_F(LuaEngineTest, NodeEventsByActionCode) {
    attach(HandlerType::NODE);
    int action = gx::kNodeOnEnter;
    gx::BasicScriptData data(&_object, &action);
    gx::ScriptEvent event(gx::kNodeEvent, &data);
    _stack->pushInt(7); // whatever lay on the stack goes
    EXPECT_EQ(_engine->sendEvent(event), 1);
    EXPECT_EQ(lua_gettop(_luaState), 0);
    // The enter event was sent above, so codes 1 to 4 give the other four names, and 5 has no name
    // and calls nothing.
    for (action = 1; action <= 5; ++action)
        _engine->sendEvent(event);
    EXPECT_EQ(calls(), "enter|exit|enterTransitionFinish|exitTransitionStart|cleanup");

    // Without a value there is no action to name, so the handler is not called even though it is
    // attached.
    gx::BasicScriptData noValue(&_object, nullptr);
    gx::ScriptEvent bare(gx::kNodeEvent, &noValue);
    EXPECT_EQ(_engine->sendEvent(bare), 0);
    // The data is good here, but this kind of event is not passed on to the node handler.
    gx::ScriptEvent action12(gx::kScriptActionEvent, &data);
    EXPECT_EQ(_engine->sendEvent(action12), 0);
    EXPECT_EQ(calls(), "");
}

TEST_F(LuaEngineTest, KeypadScheduleAndCommonEvents) {
    attach(HandlerType::KEYPAD);
    // 6 is the back key and 7 the menu key; 18 has no text for the script, so three events leave
    // two lines.
    for (int key : {6, 7, 18}) {
        gx::KeypadScriptData data(key, &_object);
        gx::ScriptEvent event(gx::kKeypadEvent, &data);
        _engine->sendEvent(event);
    }
    EXPECT_EQ(calls(), "backClicked|menuClicked");

    // These records carry the function's id themselves, so no handler has to be registered for the
    // object.
    gx::SchedulerScriptData schedule(handlerFor("record"), 0.5f);
    gx::ScriptEvent scheduleEvent(gx::kScheduleEvent, &schedule);
    EXPECT_EQ(_engine->sendEvent(scheduleEvent), 1);
    // The list was emptied by the check above, so the event was call 1 and this is call 2.
    EXPECT_EQ(_engine->executeSchedule(handlerFor("record"), 0.25f), 2);
    // An id of 0 means no function.
    EXPECT_EQ(_engine->executeSchedule(0, 0.25f), 0);
    EXPECT_EQ(calls(), "0.5|0.25");

    // An empty type name pushes the source as "gx.Ref".
    tolua_usertype(_luaState, "gx.Ref");
    Probe source;
    gx::CommonScriptData common(handlerFor("record"), "tapped", &source, "");
    gx::ScriptEvent commonEvent(gx::kCommonEvent, &common);
    EXPECT_EQ(_engine->sendEvent(commonEvent), 1);
    // Handing the object to the script marks it with its own id, which shows that it was pushed as
    // a tracked object and not as a bare pointer.
    EXPECT_EQ(source._luaID, static_cast<std::int64_t>(source._ID));
    // Without a source the function gets the event name alone, hence the line "plain".
    gx::CommonScriptData noSource(handlerFor("record"), "plain");
    gx::ScriptEvent plainEvent(gx::kCommonEvent, &noSource);
    EXPECT_EQ(_engine->sendEvent(plainEvent), 2);
    EXPECT_EQ(calls(), "tapped object|plain");
    // source is a local variable, so the script side has to forget it before it goes out of scope.
    _engine->removeScriptObjectByObject(&source);
}

// The handler type of a control event is CONTROL_TOUCH_DOWN plus the number of the bit, so one
// event can call several functions.
TEST_F(LuaEngineTest, ControlEventWalksEverySetBit) {
    attach(HandlerType::CONTROL_TOUCH_DOWN);                                                 // bit 0
    attach(static_cast<HandlerType>(static_cast<int>(HandlerType::CONTROL_TOUCH_DOWN) + 6)); // bit 6
    tolua_usertype(_luaState, "gx.Ref");
    // 0x41 is 64 + 1, bits 6 and 0. Both functions get the whole mask, 65, and not just their own
    // bit.
    int mask = 0x41;
    gx::BasicScriptData data(&_object, &mask);
    gx::ScriptEvent event(gx::kControlEvent, &data);
    EXPECT_EQ(_engine->sendEvent(event), 2); // the second call's result
    EXPECT_EQ(calls(), "object 65|object 65");
    _engine->removeScriptObjectByObject(&_object);
}

// One handler type serves both the single and the multiple form, but the arguments differ: many
// touches come as one flat list of x, y, id, a single touch as plain x and y.
TEST_F(LuaEngineTest, TouchEventsCarryPointsAndIds) {
    attach(HandlerType::TOUCHES);
    gx::Touch first;
    first.setTouchInfo(0, 10, 20);
    gx::Touch second;
    second.setTouchInfo(1, 30, 40);
    std::vector<gx::Touch*> touches{&first, &second};
    // The first argument is the phase: 2 is "ended" and 0 is "began", while 4 below is unknown and
    // calls nothing.
    gx::TouchesScriptData many(2, &_object, touches);
    gx::ScriptEvent manyEvent(gx::kTouchesEvent, &many);
    EXPECT_EQ(_engine->sendEvent(manyEvent), 1);

    gx::TouchScriptData one(0, &_object, &first);
    gx::ScriptEvent oneEvent(gx::kTouchEvent, &one);
    EXPECT_EQ(_engine->sendEvent(oneEvent), 2);
    gx::TouchScriptData unknown(4, &_object, &first);
    gx::ScriptEvent unknownEvent(gx::kTouchEvent, &unknown);
    EXPECT_EQ(_engine->sendEvent(unknownEvent), 0);
    EXPECT_EQ(calls(), "ended 10,20,0,30,40,1|began 10 20");
}

// Goes through the handler types one by one, each with the kind of record it reads. The value is
// an untyped pointer, so a type paired with the wrong record would be misread without any warning.
TEST_F(LuaEngineTest, HandleEventByHandlerType) {
    // The classes have to be known to the Lua state before objects can be pushed under their
    // names.
    for (const char* type : {"gx.EventCustom", "gx.Event", "gx.Touch", "gx.TableView", "gx.TableViewCell"})
        tolua_usertype(_luaState, type);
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
        gx::BasicScriptData data(&_object, c.value);
        // A stray value is put on the stack before each event; the check for an empty stack shows
        // that it is cleared and that the arguments do not mix with it.
        _stack->pushInt(1);
        // Any result above 0 will do, as record() returns a count that grows from case to case.
        EXPECT_GT(_engine->handleEvent(c.type, &data), 0);
        EXPECT_EQ(lua_gettop(_luaState), 0);
    }
    // Type 31 passes the code 7, while type 32 calls its function with no arguments and leaves the
    // empty part between two bars. The touch list holds the same touch twice, hence
    // "object,object".
    EXPECT_EQ(calls(), "object|object object|7||object 0.5 0 0 2|object|12 object|object object|"
                       "object,object object|object");

    // Focus handlers are called by their binding; missing values call nothing.
    gx::BasicScriptData focus(&_object, &custom);
    // Type 57 has a handler attached above, so the 0 is a decision of the engine and not a missing
    // function.
    EXPECT_EQ(_engine->handleEvent(57, &focus), 0);
    gx::BasicScriptData empty(&_object, nullptr);
    EXPECT_EQ(_engine->handleEvent(37, &empty), 0);
    EXPECT_EQ(calls(), "");
    // All four objects were handed to the script and are about to go, so their script references
    // are removed first.
    _engine->removeScriptObjectByObject(&_object);
    _engine->removeScriptObjectByObject(&custom);
    _engine->removeScriptObjectByObject(&touch);
    _engine->removeScriptObjectByObject(&cell);
}

// A question to a data source can have several answers, so they are not squeezed into the return
// value: a reader function takes them from the Lua stack.
TEST_F(LuaEngineTest, DataSourceQuestionsUseTheReader) {
    tolua_usertype(_luaState, "gx.TableView");
    _engine->executeString("function size(view, i) return i * 10, i * 20 end");
    auto* mgr = gx::ScriptHandlerMgr::getInstance();
    mgr->registerScriptHandler(&_object, handlerFor("size"), static_cast<HandlerType>(27));
    long long index = 3;
    gx::TableDataSourceScriptData record{&index};
    gx::BasicScriptData data(&_object, &record);
    double width = 0;
    double height = 0;
    // The reader is told how many values there are: 2, although the call passes 5. It has to pop
    // them itself.
    EXPECT_EQ(_engine->handleEvent(27, &data, 5,
                                   [&](lua_State* L, int n) {
                                       EXPECT_EQ(n, 2);
                                       // The first Lua result lies deepest, so the width is at -2
                                       // and the height at -1.
                                       width = lua_tonumber(L, -2);
                                       height = lua_tonumber(L, -1);
                                       lua_pop(L, n);
                                   }),
              1);
    // The index reaches the script unchanged: 3 * 10 is 30 and 3 * 20 is 60.
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 60);
    EXPECT_EQ(_engine->handleEvent(28, &data, 1, nullptr), 0); // no handler
    EXPECT_EQ(_engine->handleEvent(27, &data, 0, nullptr), 0);
    EXPECT_EQ(_engine->handleEvent(30, &data, 1, nullptr), 0);
    _engine->removeScriptObjectByObject(&_object);
}

// Checks the life of a handler id: it is found while registered, and its function is released when
// the handler is replaced or the object removed.
TEST_F(LuaEngineTest, HandlerRegistryReleasesFunctions) {
    auto* mgr = gx::ScriptHandlerMgr::getInstance();
    const int node = handlerFor("record");
    mgr->registerScriptHandler(&_object, node, HandlerType::NODE);
    EXPECT_EQ(mgr->getObjectHandler(&_object, HandlerType::NODE), node);
    // Custom handlers get a type of their own each time, counting up from the first custom one, so
    // the second has 10001.
    EXPECT_EQ(mgr->addCustomHandler(&_object, handlerFor("record")), HandlerType::EVENT_CUSTOM_BEGAN);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&_object, handlerFor("record"))), 10001);

    // Replacing a handler releases the old function.
    mgr->registerScriptHandler(&_object, handlerFor("record"), HandlerType::NODE);
    // The old id no longer leads to a function, so the replaced one cannot be called by mistake.
    EXPECT_FALSE(_stack->pushFunctionByHandler(node));

    _engine->removeScriptObjectByObject(&_object);
    EXPECT_EQ(mgr->getObjectHandler(&_object, HandlerType::NODE), 0);
    EXPECT_EQ(mgr->getObjectHandler(nullptr, HandlerType::NODE), 0);
}

TEST_F(LuaEngineTest, EngineOperationsLeaveTheStackEmpty) {
    _engine->executeString("function __onParseConfig(t, s) record(t, s) return t end");
    // The function returns the number it was given. In Lua 0 counts as true, so the false for 0
    // below shows that the result is read as a number.
    EXPECT_TRUE(_engine->parseConfig(3, "cfg"));
    EXPECT_FALSE(_engine->parseConfig(0, "cfg"));
    EXPECT_EQ(calls(), "3 cfg|0 cfg");
    // Starts the stack checks from an empty stack, whatever the calls above left.
    _stack->clean();

    _stack->pushInt(1);
    EXPECT_EQ(_engine->executeString("return 4"), 4);
    EXPECT_EQ(lua_gettop(_luaState), 0);
    // No function has this id, so there is nothing to give a new id to; the stack must stay clean
    // in this case too.
    EXPECT_EQ(_engine->reallocateScriptHandler(999999), -1);
    EXPECT_EQ(lua_gettop(_luaState), 0);
    EXPECT_EQ(_engine->getScriptType(), gx::kScriptTypeLua);
    // No Lua function is running at this point, so the engine also leaves an assertion to its
    // caller.
    EXPECT_FALSE(_engine->isCalledFromScript());
    EXPECT_FALSE(_engine->handleAssert("outside"));
}

// Deletes the engine directly and lets getInstance() build the next one.
TEST_F(LuaEngineTest, NewEngineHasNewStateAndFreshHandlerIds) {
    const int before = handlerFor("record");
    _engine->executeString("marker = 1");
    delete _engine;
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();

    _engine = gx::LuaEngine::getInstance();
    // The fixture's pointers still lead into the deleted engine, so all three are set again;
    // handlerFor() and TearDown use them.
    _stack = _engine->getLuaStack();
    _luaState = _stack->getLuaState();
    EXPECT_EQ(_engine->executeString("return marker == nil"), 1);
    _engine->executeString("function record() end");
    // Ids go on counting across engines, so an id left over from the old engine cannot match a
    // function of the new one.
    EXPECT_GT(handlerFor("record"), before);
}

// Once installed, the engine belongs to the holder, so it must not be deleted here as well.
TEST_F(LuaEngineTest, HolderOwnsTheInstalledEngine) {
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(_engine);
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine(); // deletes it
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    _engine = gx::LuaEngine::getInstance();
    _stack = _engine->getLuaStack();
    _luaState = _stack->getLuaState();
    // The calls table from SetUp is gone, which proves that the new engine has a Lua state of its
    // own; true comes back as 1.
    EXPECT_EQ(_engine->executeString("return calls == nil"), 1);
}

} // namespace
} // namespace gxtest
