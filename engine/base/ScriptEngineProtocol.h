#pragma once

#include <string>
#include <vector>

namespace gx {

class Ref;
class Touch;

// What kind of script engine is installed. Only an engine of kScriptTypeManaged keeps
// proxies of engine objects that must be dropped before the object dies.
enum ScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    kScriptTypeManaged = 2,
};

// Kinds of script event records.
enum ScriptEventType {
    kNodeEvent = 0,
    kMenuClickedEvent = 1,
    kCallFuncEvent = 2,
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kControlEvent = 8,
    kCommonEvent = 9,
    kComponentEvent = 10,
    kRestartGame = 11,
    kScriptActionEvent = 12,
};

// Node event codes carried by kNodeEvent.
enum {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
    kNodeOnCleanup = 4,
};

// Action event code carried by kScriptActionEvent.
enum {
    kActionUpdate = 0,
};

// Data of kNodeEvent: the node and a pointer to the node event code.
struct BasicScriptData {
    void* nativeObject;
    void* value;
    BasicScriptData(void* inObject, void* inValue = nullptr) : nativeObject(inObject), value(inValue) {}
};

// Data of kTouchEvent: action 0 began, 1 moved, 2 ended, 3 cancelled.
struct TouchScriptData {
    int actionType;
    void* nativeObject;
    Touch* touch;
    TouchScriptData(int inActionType, void* inNativeObject, Touch* inTouch)
        : actionType(inActionType), nativeObject(inNativeObject), touch(inTouch) {}
};

// Data of kTouchesEvent.
struct TouchesScriptData {
    int actionType;
    void* nativeObject;
    const std::vector<Touch*>& touches;
    TouchesScriptData(int inActionType, void* inNativeObject, const std::vector<Touch*>& inTouches)
        : actionType(inActionType), nativeObject(inNativeObject), touches(inTouches) {}
};

// Data of kKeypadEvent.
struct KeypadScriptData {
    int actionType;
    void* nativeObject;
    KeypadScriptData(int inActionType, void* inNativeObject)
        : actionType(inActionType), nativeObject(inNativeObject) {}
};

// Data of kScheduleEvent.
struct SchedulerScriptData {
    int handler;
    float elapse;
    void* node;
    SchedulerScriptData(int inHandler, float inElapse, void* inNode = nullptr)
        : handler(inHandler), elapse(inElapse), node(inNode) {}
};

// Data of kScriptActionEvent: the action, a pointer to the action event code and a parameter.
struct ActionObjectScriptData {
    void* nativeObject;
    int* eventType;
    void* param;
    ActionObjectScriptData(void* inObject, int* inType, void* inParam)
        : nativeObject(inObject), eventType(inType), param(inParam) {}
};

// Data of kCommonEvent: names are cut to 63 bytes (the script engine defines the constructor).
struct CommonScriptData {
    int handler;
    char eventName[64];
    Ref* eventSource;
    char eventSourceClassName[64];
    CommonScriptData(int inHandler, const char* inName, Ref* inSource = nullptr,
                     const char* inClassName = nullptr);
};

// The record handed to ScriptEngineProtocol::sendEvent; data lives on the sender's stack.
struct ScriptEvent {
    ScriptEventType type;
    void* data;
    ScriptEvent(ScriptEventType inType, void* inData) : type(inType), data(inData) {}
};

// The engine's one interface to the scripts. The defaults do nothing, so an engine
// overrides only what it serves.
class ScriptEngineProtocol {
public:
    ScriptEngineProtocol() = default;
    virtual ~ScriptEngineProtocol() = default;

    virtual ScriptType getScriptType() { return kScriptTypeNone; }
    // Drops the object's script references and the handlers registered for it.
    virtual void removeScriptObjectByObject(Ref* /*object*/) {}
    // An object that is not reference counted is going away: a script value of the type
    // over it reads as a dead object from now on. Main thread.
    virtual void removeScriptValue(void* /*object*/, const char* /*type*/) {}
    // Drops the script's reference to the function kept under the handler id.
    virtual void removeScriptHandler(int /*handler*/) {}
    // The same function under a new handler id; -1 when the id holds none.
    virtual int reallocateScriptHandler(int /*handler*/) { return -1; }
    virtual int executeString(const char* /*codes*/) { return 0; }
    virtual int executeScriptFile(const char* /*filename*/) { return 0; }
    virtual int executeGlobalFunction(const char* /*functionName*/) { return 0; }
    // Non-zero means the event was handled.
    virtual int sendEvent(ScriptEvent& /*event*/) { return 0; }
    virtual bool handleAssert(const char* /*msg*/) { return false; }
    // Lets node events caused by a script call be skipped (engines of kScriptTypeManaged).
    virtual void setCalledFromScript(bool /*callFromScript*/) {}
    virtual bool isCalledFromScript() { return false; }
    virtual bool parseConfig(int /*type*/, const std::string& /*str*/) { return false; }
    // Asked before an object dies, for engines of kScriptTypeManaged only.
    virtual void dropScriptProxy(Ref* /*object*/) {}
    virtual void collectGarbage() {}

private:
    ScriptEngineProtocol(const ScriptEngineProtocol&) = delete;
    ScriptEngineProtocol& operator=(const ScriptEngineProtocol&) = delete;
};

} // namespace gx
