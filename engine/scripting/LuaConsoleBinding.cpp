/*
 * Gives scripts three calls on a console object: sleep for some seconds, write text to a socket,
 * and add a command answered by a script function. The first two do all their work inside the
 * call. A command outlives it: addCommand keeps the script function as a handler id, and when the
 * console invokes the command, its callback queues a task for the main thread, which runs the
 * function by that id.
 */
#include "scripting/LuaConsoleBinding.h"

#include <lua.hpp>

#include "base/Value.h"
#include "network/Console.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

namespace gx {

namespace {

Console* self(lua_State* L, const char* binding) {
    return luaval_to_self<Console>(L, "gx.Console", binding);
}

// Sleeps the very thread that runs the script, so nothing else on it proceeds meanwhile; zero or a
// negative number returns at once.
int wait(lua_State* L) {
    self(L, "lua_gx_Console_wait");
    int seconds = 0;
    if (!luaval_to_int32(L, 2, &seconds, "gx.Console:wait"))
        return 0;
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}

int send(lua_State* L) {
    self(L, "lua_gx_Console_send");
    int socket = 0;
    std::string text;
    // Position 1 is the console, so the call's own arguments start at 2. If either does not
    // convert, nothing is sent.
    if (!luaval_to_int32(L, 2, &socket, "gx.Console:send") ||
        !luaval_to_std_string(L, 3, &text, "gx.Console:send"))
        return 0;
    // A client that went away must not raise SIGPIPE in the whole program.
    (void)::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
    return 0;
}

// Runs on the main thread with the client's socket held open by the console.
void callCommandFunction(int handler, int socket, const std::string& arguments) {
    if (!LuaEngine::hasInstance())
        return;
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    // The two pushes are the arguments counted in the call below: the socket first, then the
    // argument text.
    stack->pushInt(socket);
    stack->pushString(arguments.c_str(), static_cast<int>(arguments.size()));
    stack->executeFunctionByHandler(handler, 2);
    stack->clean();
}

int addCommand(lua_State* L) {
    Console* console = self(L, "lua_gx_Console_addCommand");
    ValueMap table;
    if (luaval_to_ccvaluemap(L, 2, &table, "gx.Console:addCommand")) {
        // A Lua function cannot be held by a C++ closure; its integer id can be captured and
        // passed between threads.
        const int handler = ScriptRefMaps::referenceFunction(L, 3);
        // The id lives as long as the console.
        ScriptHandlerMgr::getInstance()->addCustomHandler(console, handler);
        Console::Command command;
        command.name = table["name"].asString();
        command.help = table["help"].asString();
        // The serving thread hands the call to the main thread, where scripts run.
        command.callback = [console, handler](int socket, const std::string& arguments) {
            // The task takes copies, because the referenced argument text may be gone by the time
            // the main thread runs it.
            console->runOnMainThread(
                [handler, socket, arguments] { callCommandFunction(handler, socket, arguments); });
        };
        console->addCommand(command);
    }
    // Leaves only the console on the stack as the result, whether or not the table converted, so
    // calls can be chained.
    lua_settop(L, 1);
    return 1;
}

constexpr LuaFunction kConsoleFunctions[] = {
    LuaFunction("wait", wait)
        .object("cobj", "lua_gx_Console_wait")
        .count(1, "gx.Console:wait", LuaCountText::N4),
    LuaFunction("send", send)
        .object("cobj", "lua_gx_Console_send")
        .count(2, "gx.Console:send", LuaCountText::N4),
    LuaFunction("addCommand", addCommand)
        .object("cobj", "lua_gx_Console_addCommand")
        .count(2, "gx.Console:addCommand", LuaCountText::N4),
};

} // namespace

void LuaConsoleBinding::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Console", kConsoleFunctions);
}

} // namespace gx
