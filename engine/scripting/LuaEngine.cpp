/*
 * Turns engine events into calls of Lua functions and passes plain script requests on to one
 * shared stack. An event arrives as a type and an untyped record; the matching method checks the
 * record, finds the handler number, pushes the arguments in the order the script receives them and
 * runs the handler with their count. Handler number 0 means that no script listens, and the event
 * then ends with result 0. The stack is created inside getInstance, so that call has to come
 * before any other use. Records are cast without a type check, so the sender has to pair each type
 * with its own record.
 */
#include "scripting/LuaEngine.h"

#include <cstring>
#include <new>

#include <lua.hpp>

#include "2d/Node.h"
#include "base/NotificationCenter.h"
#include "event/Event.h"
#include "event/EventAcceleration.h"
#include "event/EventCustom.h"
#include "event/Touch.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gx {

namespace {

// Set by getInstance and cleared by the destructor of the same object, so a getInstance call after
// destruction builds a new engine with a new stack.
LuaEngine* s_engine = nullptr;

using HandlerType = ScriptHandlerMgr::HandlerType;

// Handlers are found by object pointer and type at the moment of the event, so a handler replaced
// between two events takes effect at the next one. The callers read 0 as no handler.
int handlerOf(void* object, int type) {
    return ScriptHandlerMgr::getInstance()->getObjectHandler(object, static_cast<HandlerType>(type));
}

// Null marks an unknown action. Both touch methods test for it before they push anything, so an
// unknown number never leaves a half-built argument list.
const char* touchActionName(int action) {
    switch (action) {
    case 0:
        return "began";
    case 1:
        return "moved";
    case 2:
        return "ended";
    case 3:
        return "cancelled";
    default:
        return nullptr;
    }
}

// Cuts long names to fit. A name of 70 characters keeps its first 63, and the last byte is set to
// zero because strncpy writes no terminator when the source fills the space. A null source gives
// an empty string, which executeEvent treats like a missing class name.
void copyName(char (&target)[64], const char* source) {
    target[0] = '\0';
    if (source != nullptr) {
        strncpy(target, source, sizeof(target) - 1);
        target[sizeof(target) - 1] = '\0';
    }
}

} // namespace

// The names are copied into the record, so the caller's strings may go away once it is built. The
// source is kept as a bare pointer with no retain here, so it has to stay alive until the event
// has been handled.
CommonScriptData::CommonScriptData(int inHandler, const char* inName, Ref* inSource, const char* inClassName)
    : handler(inHandler), eventSource(inSource) {
    copyName(eventName, inName);
    copyName(eventSourceClassName, inClassName);
}

LuaEngine* LuaEngine::getInstance() {
    if (s_engine == nullptr) {
        // With nothrow a failed allocation gives null instead of an exception. s_engine is still
        // null then, so the next call tries again.
        LuaEngine* engine = new (std::nothrow) LuaEngine();
        if (engine == nullptr)
            return nullptr;
        // Set before the stack exists: code run by the stack's init may ask for the engine.
        s_engine = engine;
        engine->_stack = LuaStack::create();
        // This is the engine's own reference to the stack; the destructor gives it back.
        if (engine->_stack != nullptr)
            engine->_stack->retain();
    }
    return s_engine;
}

bool LuaEngine::hasInstance() {
    return s_engine != nullptr;
}

// s_engine is cleared last, so hasInstance still answers true while the stack is being released.
// The comparison keeps the destructor from clearing a pointer that belongs to another engine.
LuaEngine::~LuaEngine() {
    if (_stack != nullptr)
        _stack->release();
    _stack = nullptr;
    if (s_engine == this)
        s_engine = nullptr;
}

// Both sides have to forget the object: the stack its script object, the handler manager its
// handlers. Since handlers are found by pointer, an entry left behind could answer for a later
// object created at the same address.
void LuaEngine::removeScriptObjectByObject(Ref* object) {
    _stack->removeScriptObjectByObject(object);
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(object);
}

// Takes an untyped pointer plus a type name and works on the Lua state directly, which is why it
// first makes sure that a stack and a state exist. Without them it does nothing.
void LuaEngine::removeScriptValue(void* object, const char* type) {
    if (_stack != nullptr && _stack->getLuaState() != nullptr)
        ScriptRefMaps::cutValue(_stack->getLuaState(), object, type);
}

void LuaEngine::removeScriptHandler(int handler) {
    _stack->removeScriptHandler(handler);
}

int LuaEngine::reallocateScriptHandler(int handler) {
    // The result is held in a C++ variable before clean runs, so cleaning the stack cannot change
    // what is returned. The execute methods below keep the same order.
    const int result = _stack->reallocateScriptHandler(handler);
    _stack->clean();
    return result;
}

int LuaEngine::executeString(const char* codes) {
    const int result = _stack->executeString(codes);
    _stack->clean();
    return result;
}

int LuaEngine::executeScriptFile(const char* filename) {
    const int result = _stack->executeScriptFile(filename);
    _stack->clean();
    return result;
}

int LuaEngine::executeGlobalFunction(const char* functionName) {
    const int result = _stack->executeGlobalFunction(functionName);
    _stack->clean();
    return result;
}

bool LuaEngine::handleAssert(const char* msg) {
    const bool result = _stack->handleAssert(msg);
    _stack->clean();
    return result;
}

void LuaEngine::addSearchPath(const char* path) {
    _stack->addSearchPath(path);
}

void LuaEngine::addLuaLoader(lua_CFunction func) {
    _stack->addLuaLoader(func);
}

int LuaEngine::reload(const char* moduleFileName) {
    return _stack->reload(moduleFileName);
}

// Picks the method that knows the record layout for the event type. Types without a case give 0,
// the same value as a missing handler, so a caller cannot tell from 0 whether a script ran.
int LuaEngine::sendEvent(ScriptEvent& event) {
    switch (event.type) {
    case kNodeEvent:
        return handleNodeEvent(event.data);
    case kMenuClickedEvent:
        return handleMenuClickedEvent(event.data);
    case kCallFuncEvent:
        return handleCallFuncEvent(event.data);
    case kScheduleEvent:
        return handleScheduleEvent(event.data);
    case kTouchEvent:
        return handleTouchEvent(event.data);
    case kTouchesEvent:
        return handleTouchesEvent(event.data);
    case kKeypadEvent:
        return handleKeypadEvent(event.data);
    case kAccelerometerEvent:
        return handleAccelerometerEvent(event.data);
    case kControlEvent:
        return handleControlEvent(event.data);
    case kCommonEvent:
        return handleCommonEvent(event.data);
    default:
        return 0;
    }
}

// The value points to an int that selects the action name: 2 calls the handler with
// "enterTransitionFinish".
int LuaEngine::handleNodeEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (basic == nullptr || basic->nativeObject == nullptr || basic->value == nullptr)
        return 0;
    const int handler = handlerOf(basic->nativeObject, static_cast<int>(HandlerType::NODE));
    if (handler == 0)
        return 0;
    static const char* const kActions[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart",
                                           "cleanup"};
    const int action = *static_cast<int*>(basic->value);
    // The range has to be checked before the number is used as an index, since kActions has just
    // the entries 0 to 4.
    if (action < 0 || action > 4)
        return 0;
    _stack->pushString(kActions[action]);
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

int LuaEngine::handleMenuClickedEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (basic == nullptr || basic->nativeObject == nullptr)
        return 0;
    const int handler = handlerOf(basic->nativeObject, static_cast<int>(HandlerType::MENU_CLICKED));
    if (handler == 0)
        return 0;
    // A static_cast from a void pointer adjusts nothing, so nativeObject must have been stored as
    // the address of the Node part of the item. The script gets the tag first and the item second.
    auto* item = static_cast<Node*>(basic->nativeObject);
    _stack->pushInt(item->getTag());
    _stack->pushObject(item, "gx.MenuItem");
    const int result = _stack->executeFunctionByHandler(handler, 2);
    _stack->clean();
    return result;
}

int LuaEngine::handleCallFuncEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (basic == nullptr || basic->nativeObject == nullptr)
        return 0;
    const int handler = handlerOf(basic->nativeObject, static_cast<int>(HandlerType::CALLFUNC));
    if (handler == 0)
        return 0;
    // The value is an optional object here, so null is not an error: the handler is then called
    // without arguments. The count passed below has to follow the same test as the push.
    auto* target = static_cast<Ref*>(basic->value);
    if (target != nullptr)
        _stack->pushObject(target, "gx.Node");
    const int result = _stack->executeFunctionByHandler(handler, target != nullptr ? 1 : 0);
    _stack->clean();
    return result;
}

// The record carries the handler number itself, so there is no lookup by object and no object to
// check.
int LuaEngine::handleScheduleEvent(void* data) {
    auto* schedule = static_cast<SchedulerScriptData*>(data);
    if (schedule == nullptr || schedule->handler == 0)
        return 0;
    _stack->pushFloat(schedule->elapse);
    const int result = _stack->executeFunctionByHandler(schedule->handler, 1);
    _stack->clean();
    return result;
}

// Calls the script with three arguments, for example "began", 10, 20. Single and multiple touches
// share the TOUCHES handler type, so the script function has to fit the form its object is sent.
int LuaEngine::handleTouchEvent(void* data) {
    auto* record = static_cast<TouchScriptData*>(data);
    if (record == nullptr || record->nativeObject == nullptr || record->touch == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, static_cast<int>(HandlerType::TOUCHES));
    const char* action = touchActionName(record->actionType);
    if (handler == 0 || action == nullptr)
        return 0;
    const Vec2 point = record->touch->getLocation();
    _stack->pushString(action);
    _stack->pushFloat(point.x);
    _stack->pushFloat(point.y);
    const int result = _stack->executeFunctionByHandler(handler, 3);
    _stack->clean();
    return result;
}

// Passes the action and one flat table with three numbers for each touch: x, y and id. Touches at
// (10, 20) with id 0 and (30, 40) with id 1 give {10, 20, 0, 30, 40, 1}, so a script has to step
// through it by three.
int LuaEngine::handleTouchesEvent(void* data) {
    auto* record = static_cast<TouchesScriptData*>(data);
    if (record == nullptr || record->nativeObject == nullptr || record->touches.empty())
        return 0;
    const int handler = handlerOf(record->nativeObject, static_cast<int>(HandlerType::TOUCHES));
    const char* action = touchActionName(record->actionType);
    if (handler == 0 || action == nullptr)
        return 0;
    lua_State* L = _stack->getLuaState();
    _stack->pushString(action);
    lua_newtable(L);
    int index = 1;
    for (Touch* touch : record->touches) {
        const Vec2 point = touch->getLocation();
        lua_pushnumber(L, point.x);
        // The number is on top and the table just below it, hence -2. lua_rawseti pops the number,
        // which puts the table back on top for the next one.
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, point.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    const int result = _stack->executeFunctionByHandler(handler, 2);
    _stack->clean();
    return result;
}

int LuaEngine::handleKeypadEvent(void* data) {
    auto* record = static_cast<KeypadScriptData*>(data);
    if (record == nullptr || record->nativeObject == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, static_cast<int>(HandlerType::KEYPAD));
    if (handler == 0)
        return 0;
    // Only action types 6 and 18 have a name for scripts. Other keys end with 0 before anything is
    // pushed, even when a handler is set.
    const char* name = nullptr;
    if (record->actionType == 6)
        name = "backClicked";
    else if (record->actionType == 18)
        name = "menuClicked";
    if (name == nullptr)
        return 0;
    _stack->pushString(name);
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

int LuaEngine::handleAccelerometerEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (basic == nullptr || basic->nativeObject == nullptr || basic->value == nullptr)
        return 0;
    const int handler = handlerOf(basic->nativeObject, static_cast<int>(HandlerType::ACCELEROMETER));
    if (handler == 0)
        return 0;
    // The reading is passed as four separate numbers, each narrowed to float. Handler type 36 in
    // pushHandleEventArguments hands the same fields to lua_pushnumber without that cast.
    auto* acc = static_cast<Acceleration*>(basic->value);
    _stack->pushFloat(static_cast<float>(acc->x));
    _stack->pushFloat(static_cast<float>(acc->y));
    _stack->pushFloat(static_cast<float>(acc->z));
    _stack->pushFloat(static_cast<float>(acc->timestamp));
    const int result = _stack->executeFunctionByHandler(handler, 4);
    _stack->clean();
    return result;
}

// One call can run several handlers, one for each set bit from 0 to 8. A mask of 5 has bits 0 and
// 2 set, so the handlers of CONTROL_TOUCH_DOWN + 0 and + 2 run in that order. The result is that
// of the last handler run, or 0 if none ran.
int LuaEngine::handleControlEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (basic == nullptr || basic->nativeObject == nullptr || basic->value == nullptr)
        return 0;
    const int mask = *static_cast<int*>(basic->value);
    int result = 0;
    for (int bit = 0; bit <= 8; ++bit) {
        if ((mask & (1 << bit)) == 0)
            continue;
        // Adding the bit number works only while the nine control handler types stay consecutive
        // and in the order of the mask bits.
        const int handler =
            handlerOf(basic->nativeObject, static_cast<int>(HandlerType::CONTROL_TOUCH_DOWN) + bit);
        if (handler == 0)
            continue;
        _stack->pushObject(static_cast<Ref*>(basic->nativeObject), "gx.Ref");
        // Each handler gets the whole mask, not just its own bit, so a script can see which other
        // events came with it.
        _stack->pushInt(mask);
        result = _stack->executeFunctionByHandler(handler, 2);
        _stack->clean();
    }
    return result;
}

// The handler number comes from the record. An empty class name in the record makes executeEvent
// fall back to "gx.Ref".
int LuaEngine::handleCommonEvent(void* data) {
    auto* record = static_cast<CommonScriptData*>(data);
    if (record == nullptr || record->handler == 0)
        return 0;
    return executeEvent(record->handler, record->eventName, record->eventSource,
                        record->eventSourceClassName);
}

int LuaEngine::executeNotificationEvent(__NotificationCenter* notificationCenter,
                                        const char* notificationName) {
    // The handler is found by notification name in the given center, not by object in the handler
    // manager.
    const int handler = notificationCenter->getObserverHandlerByName(notificationName);
    if (handler == 0)
        return 0;
    _stack->pushString(notificationName);
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

int LuaEngine::executeSchedule(int handler, float dt, void* /*node*/) {
    if (handler == 0)
        return 0;
    _stack->pushFloat(dt);
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

int LuaEngine::executeEvent(int handler, const char* eventName, Ref* eventSource,
                            const char* eventSourceClassName) {
    _stack->pushString(eventName);
    if (eventSource != nullptr) {
        // The class name decides the type under which the script sees the source, so null and
        // empty both fall back to "gx.Ref".
        const bool named = eventSourceClassName != nullptr && eventSourceClassName[0] != '\0';
        _stack->pushObject(eventSource, named ? eventSourceClassName : "gx.Ref");
    }
    const int result = _stack->executeFunctionByHandler(handler, eventSource != nullptr ? 2 : 1);
    _stack->clean();
    return result;
}

// Returns how many values were pushed, which has to match the pushes exactly because it becomes
// the argument count of the call. 0 is a valid count and still calls the handler; only -1 stops
// it. Every case checks its record before its first push, so -1 leaves no arguments behind.
int LuaEngine::pushHandleEventArguments(int handlerType, BasicScriptData* basic) {
    auto* tableView = static_cast<Ref*>(basic->nativeObject);
    void* value = basic->value;
    switch (handlerType) {
    case 21:
    case 22:
        // The value only has to be present; the script receives the table view alone.
        if (value == nullptr)
            return -1;
        _stack->pushObject(tableView, "gx.TableView");
        return 1;
    case 23:
    case 24:
    case 25:
    case 26: {
        auto* record = static_cast<TableCellScriptData*>(value);
        if (record == nullptr || record->cell == nullptr)
            return -1;
        _stack->pushObject(tableView, "gx.TableView");
        _stack->pushObject(record->cell, "gx.TableViewCell");
        return 2;
    }
    case 31:
    case 33:
        if (value == nullptr)
            return -1;
        _stack->pushInt(*static_cast<int*>(value));
        return 1;
    // Calls the handler with no arguments, yet still needs a value that is not null.
    case 32:
        return value == nullptr ? -1 : 0;
    case 36: {
        auto* record = static_cast<AccelerationScriptData*>(value);
        if (record == nullptr || record->acc == nullptr || record->event == nullptr)
            return -1;
        // The event comes first, then the three axes and the timestamp, five arguments in all.
        _stack->pushObject(record->event, "gx.Event");
        lua_State* L = _stack->getLuaState();
        lua_pushnumber(L, record->acc->x);
        lua_pushnumber(L, record->acc->y);
        lua_pushnumber(L, record->acc->z);
        lua_pushnumber(L, record->acc->timestamp);
        return 5;
    }
    case 37:
        if (value == nullptr)
            return -1;
        _stack->pushObject(static_cast<EventCustom*>(value), "gx.EventCustom");
        return 1;
    case 38:
    case 39: {
        auto* record = static_cast<KeyboardScriptData*>(value);
        if (record == nullptr || record->event == nullptr)
            return -1;
        _stack->pushInt(record->keyCode);
        _stack->pushObject(record->event, "gx.Event");
        return 2;
    }
    case 40:
    case 41:
    case 42:
    case 43: {
        auto* record = static_cast<TouchEventScriptData*>(value);
        if (record == nullptr || record->touch == nullptr || record->event == nullptr)
            return -1;
        _stack->pushObject(record->touch, "gx.Touch");
        _stack->pushObject(record->event, "gx.Event");
        return 2;
    }
    case 44:
    case 45:
    case 46:
    case 47: {
        // The record refers to the sender's vector and does not copy it, so the vector has to stay
        // alive and unchanged during this loop.
        auto* record = static_cast<TouchesEventScriptData*>(value);
        if (record == nullptr || record->touches.empty() || record->event == nullptr)
            return -1;
        lua_State* L = _stack->getLuaState();
        // The script gets one table of touch objects and the event, so the count is 2 however many
        // touches there are. handleTouchesEvent passes bare numbers instead.
        lua_newtable(L);
        int index = 1;
        for (Touch* touch : record->touches) {
            _stack->pushObject(touch, "gx.Touch");
            lua_rawseti(L, -2, index++);
        }
        _stack->pushObject(record->event, "gx.Event");
        return 2;
    }
    case 48:
    case 49:
    case 50:
    case 51: {
        auto* record = static_cast<MouseScriptData*>(value);
        if (record == nullptr || record->event == nullptr)
            return -1;
        _stack->pushObject(record->event, "gx.Event");
        return 1;
    }
    default:
        // 35 (armature) needs the armature binding; the others are called by their bindings.
        return -1;
    }
}

// The handler is looked up before the arguments are built, so an event nobody listens to costs no
// pushes.
int LuaEngine::handleEvent(int handlerType, void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (basic == nullptr || basic->nativeObject == nullptr)
        return 0;
    const int handler = handlerOf(basic->nativeObject, handlerType);
    if (handler == 0)
        return 0;
    const int numArgs = pushHandleEventArguments(handlerType, basic);
    if (numArgs < 0) {
        _stack->clean();
        return 0;
    }
    const int result = _stack->executeFunctionByHandler(handler, numArgs);
    _stack->clean();
    return result;
}

// Asks the script a question for the table view's data source and hands the answers to func. The
// return value tells only whether executeFunction succeeded, not what the script answered.
int LuaEngine::handleEvent(int handlerType, void* data, int numResults,
                           const std::function<void(lua_State*, int)>& func) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (handlerType < 27 || handlerType > 29 || numResults < 1 || basic == nullptr ||
        basic->nativeObject == nullptr || basic->value == nullptr)
        return 0;
    const int handler = handlerOf(basic->nativeObject, handlerType);
    if (handler == 0)
        return 0;
    auto* record = static_cast<TableDataSourceScriptData*>(basic->value);
    // Types 27 and 28 concern one cell and need its index. Type 29 is asked of the view as a
    // whole, so its index may be null, though the record itself is still required.
    if (handlerType != 29 && record->index == nullptr)
        return 0;
    // The caller's count is not used: each data-source question has its own.
    _stack->pushObject(static_cast<Ref*>(basic->nativeObject), "gx.TableView");
    int numArgs = 1;
    if (handlerType != 29) {
        _stack->pushLong(*record->index);
        numArgs = 2;
    }
    // Type 27 takes two results and the others one; func has to read that many.
    const int results = handlerType == 27 ? 2 : 1;
    return _stack->executeFunction(handler, numArgs, results, func) ? 1 : 0;
}

// Hands the text to the global Lua function __onParseConfig, if the scripts define one. False
// means either that it is missing or that the call gave 0.
bool LuaEngine::parseConfig(int type, const std::string& str) {
    lua_State* L = _stack->getLuaState();
    lua_getglobal(L, "__onParseConfig");
    if (!lua_isfunction(L, -1)) {
        // lua_getglobal pushes a value even when the global is missing, so it has to be popped to
        // leave the stack as it was.
        lua_pop(L, 1);
        return false;
    }
    _stack->pushInt(type);
    _stack->pushString(str.c_str(), static_cast<int>(str.size()));
    // The function was pushed before its two arguments and so lies below them, the order a Lua
    // call needs.
    return _stack->executeFunction(2) != 0;
}

} // namespace gx
