/*
 * Lets Lua scripts open web sockets and receive their events. A create function builds a socket
 * that acts as its own delegate, starts it and gives it to the Lua state, whose garbage collector
 * later deletes it. Scripts attach functions by handler kind; these are kept in ScriptHandlerMgr
 * under the socket's pointer, and the onSocket methods look them up there and call them. The
 * destructor removes those entries, so a handler's registration ends with its socket.
 */
#include "scripting/LuaWebSocket.h"

#include <string>
#include <vector>

#include <lua.hpp>
#include <tolua++.h>

#include "base/Array.h"
#include "base/ScriptEngineProtocol.h"
#include "base/String.h"
#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaMinXmlHttpRequest.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptRefMaps.h"

namespace gx {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

const char* const kWebSocketType = "gx.WebSocket";

// Gives 0 when no function is registered for this type; the callers treat 0 as nothing to call.
int handlerOf(LuaWebSocket* socket, HandlerType type) {
    return ScriptHandlerMgr::getInstance()->getObjectHandler(socket, type);
}

// Calls the handler with one argument, the empty string.
void callWithEmptyName(int handler) {
    if (handler == 0 || !LuaEngine::hasInstance())
        return;
    CommonScriptData data(handler, "");
    ScriptEvent event(kCommonEvent, &data);
    LuaEngine::getInstance()->sendEvent(event);
}

// Null unless the engine, its stack and the Lua state all exist, so callers need a single test
// before pushing values.
LuaStack* scriptStack() {
    if (!LuaEngine::hasInstance())
        return nullptr;
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    return stack != nullptr && stack->getLuaState() != nullptr ? stack : nullptr;
}

// Raises the script error; the return is never reached.
int argumentError(lua_State* L, const char* function, tolua_Error* error) {
    const std::string text = std::string("#ferror in function '") + function + "'.";
    tolua_error(L, text.c_str(), error);
    return 0;
}

// Makes the socket, starts it with itself as delegate and pushes it as owned by the state.
int pushStarted(lua_State* L, const std::string& url, const std::vector<std::string>* protocols,
                const std::string& caFile) {
    auto* socket = new LuaWebSocket();
    // An empty URL gives an object that reports an error and a close.
    socket->start(*socket, url, protocols, caFile);
    // From here the Lua state owns the socket: registering it for collection makes script_collect
    // delete it once no script refers to it. C++ code must not delete it as well.
    tolua_pushusertype(L, socket, kWebSocketType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// Copies by length, so zero bytes inside the Lua string survive; sendString relies on this to
// choose between text and binary. A value that is neither string nor number gives an empty string.
std::string stringAt(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}

// Reads positions 1 up to the table's length and keeps only real strings. The type test is strict,
// as lua_isstring would also accept numbers: {"chat", 7, "v2"} gives "chat" and "v2".
std::vector<std::string> stringsOfTable(lua_State* L, int index) {
    std::vector<std::string> names;
    const int count = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, i);
        if (lua_type(L, -1) == LUA_TSTRING)
            names.push_back(stringAt(L, -1));
        // Each round must remove the value it fetched, kept or not, or the stack would grow with
        // the table.
        lua_pop(L, 1);
    }
    return names;
}

// Accepts a URL alone, a URL with protocols or a certificate path, or a URL with both, protocols
// first.
int script_create(lua_State* L) {
    tolua_Error error{};
    // Leaves out the class table at position 1, so create(url, protocols) counts as 2 and its
    // second argument stands at stack position 3.
    const int argc = lua_gettop(L) - 1;
    if (!tolua_isusertable(L, 1, kWebSocketType, 0, &error) || !tolua_isstring(L, 2, 0, &error))
        return argumentError(L, "create", &error);
    const std::string url = stringAt(L, 2);
    // With two arguments the type of the second decides: a table holds protocols, a string is the
    // certificate path. A number is refused, because lua_type does not treat it as a string.
    if (argc == 2) {
        if (lua_istable(L, 3)) {
            const std::vector<std::string> protocols = stringsOfTable(L, 3);
            return pushStarted(L, url, &protocols, "");
        }
        if (lua_type(L, 3) == LUA_TSTRING)
            return pushStarted(L, url, nullptr, stringAt(L, 3));
        tolua_error(L,
                    "The second parameter should be a table contains protocols of string type or a string "
                    "indicates ca certificate path!",
                    nullptr);
        return 0;
    }
    if (argc == 3) {
        if (!tolua_istable(L, 3, 0, &error) || !tolua_isstring(L, 4, 0, &error))
            return argumentError(L, "create", &error);
        const std::vector<std::string> protocols = stringsOfTable(L, 3);
        return pushStarted(L, url, &protocols, stringAt(L, 4));
    }
    // Reached with the URL alone, and also with more than three arguments, whose extra values are
    // not read.
    return pushStarted(L, url, nullptr, "");
}

// Takes exactly a URL and one protocol name, which is wrapped in a one-element list so that it
// starts like the other forms. A further argument is an error.
int script_createByAProtocol(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertable(L, 1, kWebSocketType, 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isstring(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error))
        return argumentError(L, "createByAProtocol", &error);
    const std::vector<std::string> protocols{stringAt(L, 3)};
    return pushStarted(L, stringAt(L, 2), &protocols, "");
}

// Takes the protocols from an engine array object instead of a Lua table.
int script_createByProtocolArray(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertable(L, 1, kWebSocketType, 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isusertype(L, 3, "GXArray", 0, &error) || !tolua_isnoobj(L, 4, &error))
        return argumentError(L, "createByProtocolArray", &error);
    std::vector<std::string> protocols;
    if (auto* array = static_cast<__Array*>(tolua_tousertype(L, 3, nullptr))) {
        for (ssize_t i = 0; i < array->count(); ++i) {
            auto* name = dynamic_cast<__String*>(array->getObjectAtIndex(i));
            // The list ends at the first element that is not a string object; names before it are
            // kept and those after it are ignored. This differs from stringsOfTable, which skips
            // such entries and goes on.
            if (name == nullptr)
                break;
            protocols.push_back(name->getCString());
        }
    }
    return pushStarted(L, stringAt(L, 2), &protocols, "");
}

// Checks the object at position 1 and that nothing follows the expected arguments: with
// argumentsAfter 1, position 3 must be empty. The object can still be null, which callers that use
// it directly have to test.
LuaWebSocket* selfOf(lua_State* L, const char* function, int argumentsAfter) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kWebSocketType, 0, &error) || !tolua_isnoobj(L, 2 + argumentsAfter, &error)) {
        argumentError(L, function, &error);
        return nullptr;
    }
    return static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
}

int script_getReadyState(lua_State* L) {
    LuaWebSocket* socket = selfOf(L, "getReadyState", 0);
    // A null object reads as -1 instead of being dereferenced.
    lua_pushinteger(L, socket != nullptr ? static_cast<int>(socket->getReadyState()) : -1);
    return 1;
}

int script_close(lua_State* L) {
    if (LuaWebSocket* socket = selfOf(L, "close", 0))
        socket->close();
    return 0;
}

int script_sendString(lua_State* L) {
    tolua_Error error;
    // The string is checked before the object, so a call wrong in both reports the string.
    if (!tolua_isstring(L, 2, 0, &error))
        return argumentError(L, "sendString", &error);
    LuaWebSocket* socket = selfOf(L, "sendString", 1);
    if (socket == nullptr)
        return 0;
    const std::string text = stringAt(L, 2);
    // A zero byte cannot be in a text message: such a string goes whole as binary.
    if (text.find('\0') == std::string::npos)
        socket->sendText(text);
    else
        socket->sendBinary(reinterpret_cast<const unsigned char*>(text.data()),
                           static_cast<unsigned int>(text.size()));
    return 0;
}

// As a getter it is called with the variable's name at position 2, so selfOf with no further
// arguments would refuse the call.
int script_getUrl(lua_State* L) {
    LuaWebSocket* socket = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    lua_pushstring(L, socket->getUrl().c_str());
    return 1;
}

int script_getProtocol(lua_State* L) {
    LuaWebSocket* socket = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    lua_pushstring(L, socket->getProtocol().c_str());
    return 1;
}

// Scripts name the four handler types (open, message, close, error) by kind 0 to 3.
constexpr int kFirstHandlerType = static_cast<int>(HandlerType::WEBSOCKET_OPEN);
constexpr int kLastHandlerKind = static_cast<int>(HandlerType::WEBSOCKET_ERROR) - kFirstHandlerType;

// Limits the kind to 0 up to kLastHandlerKind, so adding kFirstHandlerType cannot yield a handler
// type that belongs to something else.
int handlerKind(lua_State* L, const char* scriptName, int position) {
    return checkIntArgument(L, scriptName, position, "kind", 0, kLastHandlerKind);
}

int script_registerScriptHandler(lua_State* L) {
    tolua_Error error;
    if (!ScriptRefMaps::isFunction(L, 2, "LUA_FUNCTION", 0, &error) || !tolua_isnumber(L, 3, 0, &error))
        return argumentError(L, "registerScriptHandler", &error);
    LuaWebSocket* socket = selfOf(L, "registerScriptHandler", 2);
    const int kind = handlerKind(L, "gx.WebSocket:registerScriptHandler", 3);
    // The kind is checked before the function is referenced, so the reference is made only for a
    // kind in range. Kind 2 becomes WEBSOCKET_OPEN + 2, the close handler.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(
        socket, ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)),
        static_cast<HandlerType>(kind + kFirstHandlerType));
    return 0;
}

int script_unregisterScriptHandler(lua_State* L) {
    tolua_Error error;
    if (!tolua_isnumber(L, 2, 0, &error))
        return argumentError(L, "unregisterScriptHandler", &error);
    LuaWebSocket* socket = selfOf(L, "unregisterScriptHandler", 1);
    const int kind = handlerKind(L, "gx.WebSocket:unregisterScriptHandler", 2);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(
        socket, static_cast<HandlerType>(kind + kFirstHandlerType));
    return 0;
}

// Runs when Lua collects the object. The destructor it triggers also drops the socket's handlers.
int script_collect(lua_State* L) {
    delete static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

} // namespace

// Handlers are filed under this pointer. Entries left behind could be found by a later socket
// created at the same address.
LuaWebSocket::~LuaWebSocket() {
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

// The delegate interface passes the base type. The cast recovers the scripted socket, and a socket
// of another class is ignored.
void LuaWebSocket::onSocketOpen(network::WebSocket* socket) {
    if (auto* self = dynamic_cast<LuaWebSocket*>(socket))
        callWithEmptyName(handlerOf(self, HandlerType::WEBSOCKET_OPEN));
}

// Passes the message as one argument: a string for text, an array of byte values for binary data.
void LuaWebSocket::onSocketMessage(network::WebSocket* socket, const network::WebSocketData& data) {
    auto* self = dynamic_cast<LuaWebSocket*>(socket);
    if (self == nullptr)
        return;
    const int handler = handlerOf(self, HandlerType::WEBSOCKET_MESSAGE);
    LuaStack* stack = scriptStack();
    if (handler == 0 || stack == nullptr)
        return;
    if (data.binary) {
        ScriptValueList bytes;
        bytes.reserve(static_cast<size_t>(data.length));
        // Going through unsigned char keeps bytes in the range 0 to 255; where char is signed, the
        // byte 0xFF would otherwise reach the script as -1.
        for (std::int64_t i = 0; i < data.length; ++i)
            bytes.emplace_back(static_cast<int>(static_cast<unsigned char>(data.bytes()[i])));
        stack->pushLuaValueArray(bytes);
    } else {
        // The explicit length keeps the whole message, without relying on a closing zero byte.
        stack->pushString(data.bytes(), static_cast<int>(data.length));
    }
    stack->executeFunctionByHandler(handler, 1);
    stack->clean();
}

void LuaWebSocket::onSocketClose(network::WebSocket* socket) {
    if (auto* self = dynamic_cast<LuaWebSocket*>(socket))
        callWithEmptyName(handlerOf(self, HandlerType::WEBSOCKET_CLOSE));
}

// The error code is not passed on; the script's error handler gets the same empty string as the
// open and close handlers.
void LuaWebSocket::onSocketError(network::WebSocket* socket, const network::WebSocket::ErrorCode&) {
    if (auto* self = dynamic_cast<LuaWebSocket*>(socket))
        callWithEmptyName(handlerOf(self, HandlerType::WEBSOCKET_ERROR));
}

// Builds the class inside the "gx" module. The type must be known to tolua before tolua_cclass
// uses it, and each beginmodule needs its endmodule to keep the stack balanced.
void LuaWebSocket::registerClass(lua_State* L) {
    static const LuaFunction functions[] = {
        LuaFunction("create", script_create),
        LuaFunction("createByAProtocol", script_createByAProtocol),
        LuaFunction("createByProtocolArray", script_createByProtocolArray),
        LuaFunction("getReadyState", script_getReadyState),
        LuaFunction("close", script_close),
        LuaFunction("sendString", script_sendString),
    };
    static const LuaFunction handlerFunctions[] = {
        LuaFunction("registerScriptHandler", script_registerScriptHandler),
        LuaFunction("unregisterScriptHandler", script_unregisterScriptHandler),
    };
    tolua_usertype(L, kWebSocketType);
    tolua_module(L, "gx", 0);
    tolua_beginmodule(L, "gx");
    tolua_cclass(L, "WebSocket", kWebSocketType, "", nullptr);
    tolua_beginmodule(L, "WebSocket");
    LuaBinding::registerInTable(L, -1, functions);
    // Read-only variables: the object library calls a getter with (object, name).
    lua_newtable(L);
    for (const LuaFunction& getter :
         {LuaFunction("url", script_getUrl).object("self", "lua_get_WebSocket_url"),
          LuaFunction("protocol", script_getProtocol).object("self", "lua_get_WebSocket_protocol")}) {
        lua_pushstring(L, getter.name);
        LuaBinding::push(L, getter, kWebSocketType);
        lua_rawset(L, -3);
    }
    lua_pushstring(L, ".get");
    // Moves the key below the getter table, since lua_rawset expects the key under the value. The
    // class table is then at -3 and receives the getters under ".get", where tolua looks up
    // variables.
    lua_insert(L, -2);
    lua_rawset(L, -3);
    LuaBinding::setCollector(L, script_collect);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Comes after the class is complete, because registerInClass finds it by its type name.
    LuaBinding::registerInClass(L, kWebSocketType, handlerFunctions);
}

int registerNetworkModule(lua_State* L) {
    lua_getglobal(L, "_G");
    // Both network classes are registered only if "_G" is a table; the fetched value is popped in
    // either case.
    if (lua_istable(L, -1)) {
        LuaWebSocket::registerClass(L);
        LuaMinXmlHttpRequest::registerXMLHttpRequest(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace gx
