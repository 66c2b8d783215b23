#pragma once

#include <memory>

namespace gx {

class LuaStack;

// A script function kept for a native callback, by its handler id, and let go of when the hold
// goes. A callback that captures it in a shared pointer releases the function once its last
// copy goes: when the object replaces the callback (a setter called again), drops it, or dies.
// Main thread only, as the script state: a callback holding one never crosses to a worker.
class ScriptFunctionHold {
public:
    explicit ScriptFunctionHold(int handler) : _handler(handler) {}
    ~ScriptFunctionHold();
    ScriptFunctionHold(const ScriptFunctionHold&) = delete;
    ScriptFunctionHold& operator=(const ScriptFunctionHold&) = delete;

    // A shared hold of the id, for a callback that may be copied.
    static std::shared_ptr<ScriptFunctionHold> share(int handler) {
        return std::make_shared<ScriptFunctionHold>(handler);
    }

    int handler() const { return _handler; }
    // The stack of the running script engine, or null when the id is 0 or no engine runs (a
    // callback after the engine went calls no one, and builds none).
    LuaStack* stack() const;

private:
    int _handler;
};

} // namespace gx
