#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptRefMaps.h"

#include <lua.hpp>
#include <tolua++.h>

#include <climits>

namespace gx {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The table's functions check like the object library's generated ones: argument types
// first, then the self object.
ScriptHandlerMgr* checkedSelf(lua_State* L, const char* binding) {
    auto* self = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) {
        lua_pushfstring(L, "invalid 'scriptHanlderMgr' in function '%s'\n", binding);
        lua_error(L);
    }
    return self;
}

int luaGetInstance(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isnoobj(L, 2, &error)) {
        tolua_error(L, "#ferror in function 'getInstance'.", &error);
        return 0;
    }
    tolua_pushusertype(L, ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
    return 1;
}

int registerScriptHandler(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "gx.Ref", 0, &error) ||
        !ScriptRefMaps::isFunction(L, 3, "LUA_FUNCTION", 0, &error) || !tolua_isnumber(L, 4, 0, &error) ||
        !tolua_isnoobj(L, 5, &error)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &error);
        return 0;
    }
    ScriptHandlerMgr* self = checkedSelf(L, "tolua_gx_ScriptHandlerMgr_registerScriptHandler00");
    void* object = tolua_tousertype(L, 2, nullptr);
    const int handler = ScriptRefMaps::referenceFunction(L, 3);
    const auto type = static_cast<HandlerType>(
        checkIntArgument(L, "ScriptHandlerMgr:registerScriptHandler", 4, "type", INT_MIN, INT_MAX));
    self->registerScriptHandler(object, handler, type);
    return 1;
}

int unregisterScriptHandler(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "gx.Ref", 0, &error) || !tolua_isnumber(L, 3, 0, &error) ||
        !tolua_isnoobj(L, 4, &error)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &error);
        return 0;
    }
    ScriptHandlerMgr* self = checkedSelf(L, "tolua_gx_ScriptHandlerMgr_unregisterScriptHandler00");
    void* object = tolua_tousertype(L, 2, nullptr);
    const auto type = static_cast<HandlerType>(
        checkIntArgument(L, "ScriptHandlerMgr:unregisterScriptHandler", 3, "type", INT_MIN, INT_MAX));
    self->unregisterScriptHandler(object, type);
    return 1;
}

int removeObjectAllHandlers(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "gx.Ref", 0, &error) || !tolua_isnoobj(L, 3, &error)) {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &error);
        return 0;
    }
    ScriptHandlerMgr* self = checkedSelf(L, "tolua_gx_ScriptHandlerMgr_removeObjectAllHandlers00");
    self->removeObjectAllHandlers(tolua_tousertype(L, 2, nullptr));
    return 1;
}

const LuaFunction kTableFunctions[] = {
    {"getInstance", luaGetInstance},
    {"registerScriptHandler", registerScriptHandler},
    {"unregisterScriptHandler", unregisterScriptHandler},
    {"removeObjectAllHandlers", removeObjectAllHandlers},
};

} // namespace

void ScriptHandlerMgr::registerScriptTable(lua_State* L) {
    tolua_usertype(L, "ScriptHandlerMgr");
    tolua_usertype(L, "ScheduleHandlerDelegate");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
    tolua_endmodule(L);
    LuaBinding::registerInClass(L, "ScriptHandlerMgr", kTableFunctions);
}

} // namespace gx
