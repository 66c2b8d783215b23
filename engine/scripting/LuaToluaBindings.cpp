#include "scripting/LuaToluaBindings.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstring>
#include <string>
#include <typeinfo>

#include "base/Ref.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptTypeMaps.h"

namespace gx {

namespace {

const char* const kRefType = "gx.Ref";

// Puts the object a script table stands for (its ".c_instance") at position 1. True when
// position 1 then holds a live object with a class.
bool liveObjectAtOne(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTABLE) {
        lua_pushstring(L, ".c_instance");
        lua_rawget(L, 1);
        lua_replace(L, 1);
    }
    if (lua_type(L, 1) != LUA_TUSERDATA || LuaBinding::toObject(L, 1) == nullptr || !lua_getmetatable(L, 1))
        return false;
    lua_pop(L, 1);
    return true;
}

// The object library's check wants an absolute index.
bool isOf(lua_State* L, int index, const char* type) {
    tolua_Error error;
    return tolua_isusertype(L, index, type, 0, &error) != 0;
}

// Whether the class named `type` is `base` or derives from it, by the object library's
// class tree; a class scripts cannot name is none.
bool classIsOf(lua_State* L, const char* type, const char* base) {
    const int top = lua_gettop(L);
    luaL_getmetatable(L, type);
    bool is = false;
    if (lua_istable(L, -1)) {
        is = std::strcmp(type, base) == 0;
        lua_pushstring(L, "tolua_super");
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (!is && lua_istable(L, -1)) {
            lua_pushvalue(L, -2);
            lua_rawget(L, -2);
            if (lua_istable(L, -1)) {
                lua_pushstring(L, base);
                lua_rawget(L, -2);
                is = lua_toboolean(L, -1) != 0;
            }
        }
    }
    lua_settop(L, top);
    return is;
}

// (value, class name): nil for nil, a freed object or no object at all, as before.
int cast(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING)
        return luaL_error(L, "tolua.cast: argument 2 ('type') must be the name of a class");
    const char* target = lua_tostring(L, 2);
    luaL_getmetatable(L, target);
    const bool isClass = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!isClass)
        return luaL_error(L, "tolua.cast: argument 2 ('type') '%s' is no class", target);
    lua_settop(L, 2);
    if (!liveObjectAtOne(L)) {
        lua_pushnil(L);
        return 1;
    }
    // A class it derives from: the value as it is.
    if (isOf(L, 1, target)) {
        lua_settop(L, 1);
        return 1;
    }
    // An engine object may have been given as a class above the one it is: the nearest
    // class of it that scripts know decides, whether its own or a base of one the engine
    // made without a script type.
    if (isOf(L, 1, kRefType)) {
        auto* object = static_cast<Ref*>(LuaBinding::toObject(L, 1));
        const std::string* type = nearestScriptType(typeid(*object));
        if (type != nullptr && classIsOf(L, type->c_str(), kRefType) && classIsOf(L, type->c_str(), target)) {
            object_to_luaval(L, type->c_str(), object);
            return 1;
        }
    }
    const char* type = tolua_typename(L, 1);
    return luaL_error(L, "tolua.cast: a %s is no %s; a value casts only to a class it is", type, target);
}

int refuseOwnership(lua_State* L, const char* call) {
    if (!liveObjectAtOne(L)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    const char* type = tolua_typename(L, 1);
    if (isOf(L, 1, kRefType))
        return luaL_error(
            L, "%s: a %s is an engine object, kept by its reference count: retain and release it instead",
            call, type);
    return luaL_error(L, "%s: a %s is freed by its owner, the engine or the script value that made it", call,
                      type);
}

int takeOwnership(lua_State* L) {
    return refuseOwnership(L, "tolua.takeownership");
}

int releaseOwnership(lua_State* L) {
    return refuseOwnership(L, "tolua.releaseownership");
}

const LuaFunction kToluaFunctions[] = {
    LuaFunction("cast", cast),
    LuaFunction("takeownership", takeOwnership),
    LuaFunction("releaseownership", releaseOwnership),
};

} // namespace

void LuaToluaBindings::registerFunctions(lua_State* L) {
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1))
        LuaBinding::registerInTable(L, -1, kToluaFunctions);
    lua_pop(L, 1);
}

} // namespace gx
