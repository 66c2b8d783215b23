/*
 * Exposes the handler registry to scripts as a table of functions. Each checks its argument types,
 * then turns script values into what the registry works with: an object's address, a handler id
 * standing for the function, a type number. getInstance hands out the shared registry, which the
 * other functions expect as self at stack position 1, so the script's own arguments start at
 * position 2. registerScriptTable must run before a script uses the table.
 */
#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"

#include <lua.hpp>
#include <tolua++.h>

#include <climits>
#include <string>

namespace gx {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The table's functions check like the object library's generated ones: argument types
// first, then the self object.
ScriptHandlerMgr* checkedSelf(lua_State* L, const char* binding) {
    // tolua's type check lets nil through as an object, so a nil self gets this far and is caught
    // here. lua_error does not return, so callers can use the result without a null test.
    auto* self = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr) {
        lua_pushfstring(L, "invalid 'scriptHanlderMgr' in function '%s'\n", binding);
        lua_error(L);
    }
    return self;
}

// The types ScriptHandlerMgr.h names, and the game's own from EVENT_CUSTOM_BEGAN on.
constexpr const char* kHandlerTypes =
    "0 to 2, 4 to 33, 35 to 51, 57, and 10000 and up for the game's own (ScriptHandlerMgr.h names each)";

// Rejects the gaps in the enum: 3, 34, 52 to 56, and 58 to 9999. For example, 52 is above 51, is
// not 57 and is below 10000, so it fails.
bool isHandlerType(int type) {
    return (type >= 0 && type <= 51 && type != 3 && type != 34) || type == 57 ||
           type >= static_cast<int>(HandlerType::EVENT_CUSTOM_BEGAN);
}

int luaGetInstance(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isnoobj(L, 2, &error)) {
        return bindingArgumentError(L, "getInstance", &error);
    }
    // Pushed without handing over ownership: collecting the script value must not delete the
    // shared registry.
    tolua_pushusertype(L, ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
    return 1;
}

int registerScriptHandler(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "gx.Ref", 0, &error) ||
        !ScriptRefMaps::isFunction(L, 3, "LUA_FUNCTION", 0, &error) || !tolua_isnumber(L, 4, 0, &error) ||
        !tolua_isnoobj(L, 5, &error)) {
        return bindingArgumentError(L, "registerScriptHandler", &error);
    }
    ScriptHandlerMgr* self = checkedSelf(L, "tolua_gx_ScriptHandlerMgr_registerScriptHandler00");
    void* object = tolua_tousertype(L, 2, nullptr);
    // The registry stores plain ints, so the function is exchanged for a handler id, which the
    // registry later releases through LuaEngine.
    const int handler = ScriptRefMaps::referenceFunction(L, 3);
    const int type =
        checkIntArgument(L, "ScriptHandlerMgr:registerScriptHandler", 4, "type", INT_MIN, INT_MAX);
    if (!isHandlerType(type)) {
        {
            // The inner block destroys the string before the error is raised, since an error that
            // leaves by longjmp would skip its destructor; lua_pushstring has made Lua's own copy
            // by then. The text says argument 3 for stack position 4 because self is not counted.
            const std::string text = "ScriptHandlerMgr:registerScriptHandler: argument 3 ('type') is " +
                                     std::to_string(type) + ", no handler type; the types are " +
                                     kHandlerTypes;
            lua_pushstring(L, text.c_str());
        }
        return LuaBinding::placedError(L, nullptr, lua_tostring(L, -1));
    }
    self->registerScriptHandler(object, handler, static_cast<HandlerType>(type));
    return 1;
}

int unregisterScriptHandler(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "gx.Ref", 0, &error) || !tolua_isnumber(L, 3, 0, &error) ||
        !tolua_isnoobj(L, 4, &error)) {
        return bindingArgumentError(L, "unregisterScriptHandler", &error);
    }
    ScriptHandlerMgr* self = checkedSelf(L, "tolua_gx_ScriptHandlerMgr_unregisterScriptHandler00");
    void* object = tolua_tousertype(L, 2, nullptr);
    const auto type = static_cast<HandlerType>(
        checkIntArgument(L, "ScriptHandlerMgr:unregisterScriptHandler", 3, "type", INT_MIN, INT_MAX));
    // No isHandlerType check is needed here: the enum's underlying type is int, so the cast is
    // defined for every int, and a type the object does not hold matches nothing.
    self->unregisterScriptHandler(object, type);
    return 1;
}

int removeObjectAllHandlers(lua_State* L) {
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "gx.Ref", 0, &error) || !tolua_isnoobj(L, 3, &error)) {
        return bindingArgumentError(L, "removeObjectAllHandlers", &error);
    }
    ScriptHandlerMgr* self = checkedSelf(L, "tolua_gx_ScriptHandlerMgr_removeObjectAllHandlers00");
    self->removeObjectAllHandlers(tolua_tousertype(L, 2, nullptr));
    return 1;
}

const LuaFunction kTableFunctions[] = {
    LuaFunction("getInstance", luaGetInstance).onTable().named("ScriptHandlerMgr:getInstance"),
    LuaFunction("registerScriptHandler", registerScriptHandler)
        .onTable()
        .named("ScriptHandlerMgr:registerScriptHandler"),
    LuaFunction("unregisterScriptHandler", unregisterScriptHandler)
        .onTable()
        .named("ScriptHandlerMgr:unregisterScriptHandler"),
    LuaFunction("removeObjectAllHandlers", removeObjectAllHandlers)
        .onTable()
        .named("ScriptHandlerMgr:removeObjectAllHandlers"),
};

} // namespace

// The order matters: the type names are declared first, the class is then opened in the global
// module, and the functions go in last, once the class exists. The null collector in tolua_cclass
// fits an object that scripts never own.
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
