#pragma once

#include <string>

namespace gx {
class LuaStack;
}

// How the RMI script glue reaches the scripts: the running script engine's stack, and the
// two script errors it reports. Nothing here creates a script engine.
class LuaRmiScript {
public:
    // Null while no script engine runs (at process exit, in native-only tests).
    static gx::LuaStack* stack();

    // Calls the handler id with the arguments the caller pushed after an emptied stack;
    // leaves the stack empty. An id of 0 or one without a function calls nothing.
    static void call(int handler, int argumentCount);
    // Releases a handler id; safe at any time, also without a script engine.
    static void releaseHandler(int handler);

    // Raises the error value "code:<code> what:<text>" inside its own protected call, so the
    // script error handler sees it and the calling script goes on.
    static void raiseError(int code, const std::string& text);
    // Calls the scripts' SessionManager:invokeError() through the protected call.
    static void invokeError();
};
