#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/ScriptEngineProtocol.h"
#include "scripting/LuaStack.h"

namespace gx {

class Acceleration;
class Event;
class Ref;
class Touch;
class __NotificationCenter;

// Values of handleEvent records, by handler type; each is the record the value points to.
// 23 to 26: the table cell.
struct TableCellScriptData {
    Ref* cell;
};
// 27 to 29 (the table view's data source): the cell index.
struct TableDataSourceScriptData {
    long long* index;
};
// 36: the reading and its event.
struct AccelerationScriptData {
    Acceleration* acc;
    Event* event;
};
// 38, 39: key pressed or released.
struct KeyboardScriptData {
    int keyCode;
    Event* event;
};
// 40 to 43: one touch.
struct TouchEventScriptData {
    Touch* touch;
    Event* event;
};
// 44 to 47: all touches at once.
struct TouchesEventScriptData {
    const std::vector<Touch*>& touches;
    Event* event;
};
// 48 to 51: mouse events.
struct MouseScriptData {
    Event* event;
};

// The script engine the engine core installs: turns engine events into calls of script
// handlers through its one stack.
class LuaEngine : public ScriptEngineProtocol {
public:
    // Created on first use, with a fully initialised stack.
    static LuaEngine* getInstance();
    // Whether an engine exists now; asking never creates one.
    static bool hasInstance();
    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return _stack; }

    ScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref* object) override;
    void removeScriptValue(void* object, const char* type) override;
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    int sendEvent(ScriptEvent& event) override;
    bool handleAssert(const char* msg) override;
    // No node event is ever skipped with this engine.
    void setCalledFromScript(bool) override {}
    bool isCalledFromScript() override { return false; }
    bool parseConfig(int type, const std::string& str) override;

    void addSearchPath(const char* path);
    void addLuaLoader(lua_CFunction func);
    int reload(const char* moduleFileName);

    int executeNotificationEvent(__NotificationCenter* notificationCenter, const char* notificationName);
    int executeSchedule(int handler, float dt, void* node = nullptr);
    int executeEvent(int handler, const char* eventName, Ref* eventSource = nullptr,
                     const char* eventSourceClassName = nullptr);
    // data is a BasicScriptData: the object holding the handler and the event's own record.
    int handleEvent(int handlerType, void* data);
    int handleEvent(int handlerType, void* data, int numResults,
                    const std::function<void(lua_State*, int)>& func);

private:
    LuaEngine() = default;

    // Pushes the arguments of one handleEvent row; -1 when the row does not call.
    int pushHandleEventArguments(int handlerType, BasicScriptData* basic);

    int handleNodeEvent(void* data);
    int handleMenuClickedEvent(void* data);
    int handleCallFuncEvent(void* data);
    int handleScheduleEvent(void* data);
    int handleTouchEvent(void* data);
    int handleTouchesEvent(void* data);
    int handleKeypadEvent(void* data);
    int handleAccelerometerEvent(void* data);
    int handleControlEvent(void* data);
    int handleCommonEvent(void* data);

    LuaStack* _stack = nullptr;
};

} // namespace gx
