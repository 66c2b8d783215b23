/*
 * Exposes the session manager, the outgoing call and the message handler to Lua as global classes.
 * Each binding function checks its arguments, turns Lua functions into handler ids, calls the
 * native object and pushes the result. The function tables pair these bindings with their script
 * names and argument counts, and registerModule installs the tables and the type names. Stack
 * index 1 holds the object or class table, so script arguments start at index 2. Arguments are
 * checked before a function is referenced, so a refused call leaves no handler id behind.
 */
#include "game/rmi/RmiBinding.h"

#include <string>
#include <typeinfo>

#include <lua.hpp>
#include <tolua++.h>

#include "game/rmi/CLuaNxeOutgoing.h"
#include "game/rmi/CLuaNxeSerializestream.h"
#include "game/rmi/CLuaSessionManager.h"
#include "game/rmi/NXELuaMessageHandler.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptTypeMaps.h"

namespace {

// Each name serves as the Lua global, as the key of the type's metatable and as the value in the
// type maps, so one spelling must serve all three.
const char* const kSessionManager = "CLuaSessionManager";
const char* const kOutgoing = "CLuaNxeOutgoing";
const char* const kMessageHandler = "NXELuaMessageHandler";

// The manager object only names the class: the one live manager is always used, so a
// script that kept the object across destroyInstance reaches no freed memory.
CLuaSessionManager* manager(lua_State* L, const char* binding) {
    (void)gx::luaval_to_self<CLuaSessionManager>(L, kSessionManager, binding);
    return CLuaSessionManager::getInstance();
}

// A number as a 32-bit integer, wrapped after the stream's truncation.
bool sessionIdAt(lua_State* L, int index, int& id) {
    // Numeric strings pass too, as lua_isnumber accepts them. On false, id keeps its old value.
    if (!lua_isnumber(L, index))
        return false;
    // Going through uint32_t keeps the low 32 bits: 4294967297 becomes 1 and 4294967295 becomes
    // -1. Message ids, method ids and packet counts are read by the same rule.
    id =
        static_cast<int32_t>(static_cast<uint32_t>(CLuaNxeSerializestream::toLong64(lua_tonumber(L, index))));
    return true;
}

// lua_error does not return; the int result only lets callers write it as a return statement.
int argumentError(lua_State* L, const char* binding) {
    lua_pushfstring(L, "invalid arguments in function '%s'", binding);
    return lua_error(L);
}

// CLuaSessionManager

int managerGetInstance(lua_State* L) {
    tolua_pushusertype(L, CLuaSessionManager::getInstance(), kSessionManager);
    return 1;
}

int managerDestroyInstance(lua_State*) {
    CLuaSessionManager::destroyInstance();
    return 0;
}

int managerCreateSession(lua_State* L) {
    const char* const binding = "lua_kel_rmi_CLuaSessionManager_createSession";
    CLuaSessionManager* sessions = manager(L, binding);
    int id = 0;
    // Checked before the endpoint string exists, since the jump out of lua_error may skip C++
    // destructors. A number also passes as the endpoint and is converted to text.
    if (!sessionIdAt(L, 3, id) || !lua_isstring(L, 4))
        return argumentError(L, binding);
    size_t length = 0;
    const char* text = lua_tolstring(L, 4, &length);
    const std::string endpoint(text, length);
    // Referenced last, once nothing can be refused any more; createSession then takes over the id.
    const int handler = gx::ScriptRefMaps::referenceFunction(L, 2);
    const bool created = sessions->createSession(handler, id, endpoint);
    // Pushed after the call, so the result is on top even if a handler run in between emptied the
    // stack.
    lua_pushboolean(L, created);
    return 1;
}

// The operations of one session id: (self, id).
template <typename Result, Result (CLuaSessionManager::*Operation)(int)>
int managerCounter(lua_State* L, const char* binding) {
    CLuaSessionManager* sessions = manager(L, binding);
    int id = 0;
    if (!sessionIdAt(L, 2, id))
        return argumentError(L, binding);
    // The operation is a template argument, so one body serves the three counters. The result
    // leaves as a lua_Number; where that is a double, byte counts are exact up to 2^53.
    lua_pushnumber(L, static_cast<lua_Number>((sessions->*Operation)(id)));
    return 1;
}

int managerGetSendSize(lua_State* L) {
    return managerCounter<int64_t, &CLuaSessionManager::getSendSize>(
        L, "lua_kel_rmi_CLuaSessionManager_getSendSize");
}

int managerGetRecvSize(lua_State* L) {
    return managerCounter<int64_t, &CLuaSessionManager::getRecvSize>(
        L, "lua_kel_rmi_CLuaSessionManager_getRecvSize");
}

int managerGetNumPacketReceived(lua_State* L) {
    return managerCounter<int, &CLuaSessionManager::getNumPacketReceived>(
        L, "lua_kel_rmi_CLuaSessionManager_getNumPacketReceived");
}

int managerRemoveSession(lua_State* L) {
    const char* const binding = "lua_kel_rmi_CLuaSessionManager_removeSession";
    CLuaSessionManager* sessions = manager(L, binding);
    int id = 0;
    if (!sessionIdAt(L, 2, id))
        return argumentError(L, binding);
    sessions->removeSession(id);
    return 0;
}

int managerAbandon(lua_State* L) {
    const char* const binding = "lua_kel_rmi_CLuaSessionManager_abandon";
    CLuaSessionManager* sessions = manager(L, binding);
    int id = 0;
    if (!sessionIdAt(L, 2, id))
        return argumentError(L, binding);
    sessions->abandon(id);
    return 0;
}

int managerClearPacketReceived(lua_State* L) {
    const char* const binding = "lua_kel_rmi_CLuaSessionManager_clearPacketReceived";
    CLuaSessionManager* sessions = manager(L, binding);
    int count = 0;
    int id = 0;
    // The count comes before the id: clearPacketReceived(3, 7) takes 3 off the frame count of
    // session 7.
    if (!sessionIdAt(L, 2, count) || !sessionIdAt(L, 3, id))
        return argumentError(L, binding);
    sessions->clearPacketReceived(count, id);
    return 0;
}

// CLuaNxeOutgoing

CLuaNxeOutgoing* outgoing(lua_State* L, const char* binding) {
    // Unlike the manager, the very object the script passed is used, because scripts can make
    // several calls of their own with new.
    return gx::luaval_to_self<CLuaNxeOutgoing>(L, kOutgoing, binding);
}

int outgoingGetInstance(lua_State* L) {
    // Pushed without ownership: the shared call must outlive any script reference to it.
    tolua_pushusertype(L, CLuaNxeOutgoing::getInstance(), kOutgoing);
    return 1;
}

int outgoingNew(lua_State* L) {
    // Lua owns this object from here on, and outgoingCollect deletes it when the script drops it.
    tolua_pushusertype_and_takeownership(L, new CLuaNxeOutgoing, kOutgoing);
    return 1;
}

int outgoingCollect(lua_State* L) {
    // The default for a value that is no user type is null, and deleting null does nothing.
    delete static_cast<CLuaNxeOutgoing*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int outgoingPerpareInvoke(lua_State* L) {
    CLuaNxeOutgoing* call = outgoing(L, "lua_kel_rmi_CLuaNxeOutgoing_perpareInvoke");
    int sessionId = 0;
    int methodId = 0;
    // A wrong id ends the call quietly with no results instead of raising an error. Neither
    // handler has been referenced yet, so nothing needs releasing.
    if (!sessionIdAt(L, 4, sessionId) || !sessionIdAt(L, 5, methodId))
        return 0;
    const int reply = gx::ScriptRefMaps::referenceFunction(L, 2);
    const int failure = gx::ScriptRefMaps::referenceFunction(L, 3);
    // Only the low 16 bits name the method: 65537 is sent as 1, and -1 as 65535.
    call->perpareInvoke(reply, failure, sessionId, static_cast<uint16_t>(methodId & 0xFFFF));
    return 0;
}

int outgoingInvokeAsyncInAMIF(lua_State* L) {
    CLuaNxeOutgoing* call = outgoing(L, "lua_kel_rmi_CLuaNxeOutgoing_invokeAsyncInAMIF");
    call->invokeAsyncInAMIF();
    // A failure delivered during the send runs a script, which empties this stack: the
    // object is pushed anew (the same script object).
    tolua_pushusertype(L, call, kOutgoing);
    return 1;
}

int outgoingClear(lua_State* L) {
    outgoing(L, "lua_kel_rmi_CLuaNxeOutgoing_clear")->clear();
    // Drops everything above the object, which is then the return value and allows chaining.
    lua_settop(L, 1);
    return 1;
}

int outgoingInvokeAsyncInAMIO(lua_State* L) {
    CLuaNxeOutgoing* call = outgoing(L, "lua_kel_rmi_CLuaNxeOutgoing_invokeAsyncInAMIO");
    int sessionId = 0;
    // Here a bad session id raises a script error, unlike in perpareInvoke. The handler at index 2
    // is referenced only after this test.
    if (!sessionIdAt(L, 3, sessionId))
        return argumentError(L, "lua_kel_rmi_CLuaNxeOutgoing_invokeAsyncInAMIO");
    call->invokeAsyncInAMIO(gx::ScriptRefMaps::referenceFunction(L, 2), sessionId);
    return 0;
}

// NXELuaMessageHandler

int messageRegisterHandler(lua_State* L) {
    int messageId = 0;
    // A message id that is no number registers nothing and raises no error.
    if (!sessionIdAt(L, 3, messageId))
        return 0;
    // The new handler object owns the referenced id and releases it in its destructor, so nothing
    // is released here.
    NXELuaMessageHandler::registerHandler(gx::ScriptRefMaps::referenceFunction(L, 2), messageId);
    return 0;
}

using gx::LuaCountText;
using gx::LuaFunction;

// Counts leave out the object itself: createSession counts 3 arguments and reads them at stack
// indexes 2 to 4. A change to a function's arguments must change its count here as well.
const LuaFunction kManagerFunctions[] = {
    LuaFunction("getInstance", managerGetInstance)
        .onTable()
        .count(0, "CLuaSessionManager:getInstance", LuaCountText::N2),
    LuaFunction("destroyInstance", managerDestroyInstance)
        .onTable()
        .count(0, "CLuaSessionManager:destroyInstance", LuaCountText::N2),
    LuaFunction("createSession", managerCreateSession)
        .object("cobj", "lua_kel_rmi_CLuaSessionManager_createSession")
        .count(3, "CLuaSessionManager:createSession", LuaCountText::Silent),
    LuaFunction("removeSession", managerRemoveSession)
        .object("cobj", "lua_kel_rmi_CLuaSessionManager_removeSession")
        .count(1, "CLuaSessionManager:removeSession", LuaCountText::N2),
    LuaFunction("abandon", managerAbandon)
        .object("cobj", "lua_kel_rmi_CLuaSessionManager_abandon")
        .count(1, "CLuaSessionManager:abandon", LuaCountText::N2),
    LuaFunction("getSendSize", managerGetSendSize)
        .object("cobj", "lua_kel_rmi_CLuaSessionManager_getSendSize")
        .count(1, "CLuaSessionManager:getSendSize", LuaCountText::N2),
    LuaFunction("getRecvSize", managerGetRecvSize)
        .object("cobj", "lua_kel_rmi_CLuaSessionManager_getRecvSize")
        .count(1, "CLuaSessionManager:getRecvSize", LuaCountText::N2),
    LuaFunction("getNumPacketReceived", managerGetNumPacketReceived)
        .object("cobj", "lua_kel_rmi_CLuaSessionManager_getNumPacketReceived")
        .count(1, "CLuaSessionManager:getNumPacketReceived", LuaCountText::N2),
    LuaFunction("clearPacketReceived", managerClearPacketReceived)
        .object("cobj", "lua_kel_rmi_CLuaSessionManager_clearPacketReceived")
        .count(2, "CLuaSessionManager:clearPacketReceived", LuaCountText::N2),
};

// The two functions marked onTable are called on the class, the others on an object. perpareInvoke
// counts 4 for its two handlers and two ids.
const LuaFunction kOutgoingFunctions[] = {
    LuaFunction("getInstance", outgoingGetInstance)
        .onTable()
        .count(0, "CLuaNxeOutgoing:getInstance", LuaCountText::N2),
    LuaFunction("new", outgoingNew).onTable().count(0, "CLuaNxeOutgoing:new", LuaCountText::N2),
    LuaFunction("perpareInvoke", outgoingPerpareInvoke)
        .object("cobj", "lua_kel_rmi_CLuaNxeOutgoing_perpareInvoke")
        .count(4, "CLuaNxeOutgoing:perpareInvoke", LuaCountText::Silent),
    LuaFunction("invokeAsyncInAMIF", outgoingInvokeAsyncInAMIF)
        .object("cobj", "lua_kel_rmi_CLuaNxeOutgoing_invokeAsyncInAMIF")
        .count(0, "CLuaNxeOutgoing:invokeAsyncInAMIF", LuaCountText::N2),
    LuaFunction("clear", outgoingClear)
        .object("cobj", "lua_kel_rmi_CLuaNxeOutgoing_clear")
        .count(0, "CLuaNxeOutgoing:clear", LuaCountText::N2),
    LuaFunction("invokeAsyncInAMIO", outgoingInvokeAsyncInAMIO)
        .object("cobj", "lua_kel_rmi_CLuaNxeOutgoing_invokeAsyncInAMIO")
        .count(5, "CLuaNxeOutgoing:invokeAsyncInAMIO", LuaCountText::N2),
};

// Only a class function is listed: scripts never make a handler object themselves, they just
// register a function for a message id.
const LuaFunction kMessageHandlerFunctions[] = {
    LuaFunction("registerHandler", messageRegisterHandler)
        .onTable()
        .count(2, "NXELuaMessageHandler:registerHandler", LuaCountText::Silent),
};

// Taking the table by reference keeps its length N in the type, so a new row needs no separate
// count.
template <size_t N>
void registerClass(lua_State* L, const char* name, const char* base, const LuaFunction (&functions)[N]) {
    tolua_cclass(L, name, name, base, nullptr);
    // Puts the class table on top of the stack, where registerInTable finds it at -1;
    // tolua_endmodule takes it off again.
    tolua_beginmodule(L, name);
    gx::LuaBinding::registerInTable(L, -1, functions);
    tolua_endmodule(L);
}

// Objects made by the scripts' new are deleted by their collector.
void setCollector(lua_State* L, const char* type, lua_CFunction collector) {
    // Finds the metatable by type name, so the type must have been declared with tolua_usertype
    // before.
    luaL_getmetatable(L, type);
    gx::LuaBinding::setCollector(L, collector);
    lua_pop(L, 1);
}

} // namespace

void RmiBinding::registerModule(lua_State* L) {
    // The order matters: open tolua, open the global module, declare the types, then build the
    // classes on them. The metatables must exist before tolua_cclass links a class to its base.
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // The first two names are declared only as bases for the stream and the outgoing call; they
    // get no functions here.
    for (const char* type : {"nxf.CSerializeStream", "nxe.COutgoing", "CLuaNxeSerializestream", kOutgoing,
                             kSessionManager, kMessageHandler})
        tolua_usertype(L, type);
    // Called while the global module is open and the types are declared, both of which the
    // stream's registration relies on.
    registerStream(L);
    registerClass(L, kMessageHandler, "", kMessageHandlerFunctions);
    registerClass(L, kSessionManager, "", kManagerFunctions);
    registerClass(L, kOutgoing, "nxe.COutgoing", kOutgoingFunctions);
    // Of the three classes registered here, only this one has a new, so only it needs a collector.
    setCollector(L, kOutgoing, outgoingCollect);
    tolua_endmodule(L);

    // The keys are computed at run time because the text of typeid names differs between
    // compilers. The second map is keyed by the plain class name.
    gx::scriptTypeByEngineType[typeid(CLuaSessionManager).name()] = kSessionManager;
    gx::scriptTypeByEngineType[typeid(CLuaNxeOutgoing).name()] = kOutgoing;
    gx::scriptTypeByEngineType[typeid(NXELuaMessageHandler).name()] = kMessageHandler;
    gx::scriptTypeByClassName[kSessionManager] = kSessionManager;
    gx::scriptTypeByClassName[kOutgoing] = kOutgoing;
    gx::scriptTypeByClassName[kMessageHandler] = kMessageHandler;
    // Leaves the stack empty, which also drops anything the caller had on it.
    lua_settop(L, 0);
}
