#pragma once

#include <functional>

#include "base/ScriptEngineProtocol.h"

namespace gx {

class Ref;

// Holds (and owns) the one installed script engine. Every engine path that reaches
// the scripts asks it. With no engine installed the event operations send nothing.
class ScriptEngineHolder {
public:
    static ScriptEngineHolder* getInstance();
    // Destroys the installed engine, then the holder.
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }
    // Whether this thread installed an engine: scripts run there only. Other threads must
    // not reach an engine the installing thread may be ending at the same moment.
    static bool isScriptThread();
    // Whether another thread installed an engine: with none installed anywhere there is no
    // script thread to reach.
    static bool isOffScriptThread();
    // What runs a function on the script thread from any other: the Director sets its
    // scheduler's main-thread function queue. Empty: none.
    using ScriptThreadQueue = std::function<void(std::function<void()>)>;
    static void setScriptThreadQueue(ScriptThreadQueue queue);
    // Off the script thread: takes over the last reference of an object a script may hold
    // (Ref::_luaID set) and lets it go on the script thread, where the engine hears of its
    // end. With no queue to take it, the object is kept (and logged) rather than freed
    // under a script's feet.
    static void handLastRelease(Ref* object);
    // Destroys the engine installed before unless it is the same one; null leaves none.
    void setScriptEngine(ScriptEngineProtocol* scriptEngine);
    void removeScriptEngine();

    // Kind 12 event; true when the engine handled it.
    static bool sendActionEventToScript(Ref* target, int eventCode, void* param);
    // While the engine reports a call from script: clears that report, sends nothing, false.
    static bool sendNodeEventToScriptChecked(Ref* node, int eventCode);
    // While the engine reports a call from script: sends nothing, false.
    static bool sendNodeEventToScriptExtended(Ref* node, int eventCode);
    // Sends the node event unconditionally.
    static void sendNodeEventToScript(Ref* node, int eventCode);
    // Tells the engine, when one is installed, that an object it may have handed to
    // scripts as a value of the type is being deleted.
    static void removeScriptValue(void* object, const char* type);

private:
    ScriptEngineHolder() = default;
    ~ScriptEngineHolder();
    ScriptEngineHolder(const ScriptEngineHolder&) = delete;
    ScriptEngineHolder& operator=(const ScriptEngineHolder&) = delete;

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

} // namespace gx
