#include "scripting/ScriptRefMaps.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdio>
#include <string>
#include <typeinfo>

#include "base/Ref.h"
#include "scripting/ScriptTypeMaps.h"

namespace {

const char* const kPtrMapping = "toluafix_refid_ptr_mapping";
const char* const kTypeMapping = "toluafix_refid_type_mapping";
const char* const kFunctionMapping = "toluafix_refid_function_mapping";

// Process-wide and never reset, so a handler id is never handed out twice in a process.
int s_functionRefIdCounter = 0;

void newRegistryTable(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void pushRegistryTable(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

} // namespace

void toluafix_open(lua_State* L) {
    newRegistryTable(L, kPtrMapping);
    newRegistryTable(L, kTypeMapping);
    newRegistryTable(L, kFunctionMapping);
}

int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, gx::Ref* ptr, const char* type) {
    if (ptr == nullptr || p_refid == nullptr) {
        lua_pushnil(L);
        return -1;
    }
    auto found = gx::scriptTypeByEngineType.find(typeid(*ptr).name());
    const std::string resolved = found != gx::scriptTypeByEngineType.end() ? found->second : type;

    if (*p_refid == 0) {
        *p_refid = refid;
        pushRegistryTable(L, kPtrMapping);
        lua_pushinteger(L, refid);
        lua_pushlightuserdata(L, ptr);
        lua_rawset(L, -3);
        lua_pop(L, 1);

        pushRegistryTable(L, kTypeMapping);
        lua_pushinteger(L, refid);
        lua_pushstring(L, resolved.c_str());
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    // The object library cannot push a type it has no class for.
    luaL_getmetatable(L, resolved.c_str());
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        lua_pushnil(L);
        return 0;
    }
    tolua_pushusertype(L, ptr, resolved.c_str());
    return 0;
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int refid) {
    if (refid == 0)
        return -1;
    const int top = lua_gettop(L);
    pushRegistryTable(L, kPtrMapping);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (ptr == nullptr) {
        lua_settop(L, top);
        return -2;
    }
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushRegistryTable(L, kTypeMapping);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    if (!lua_isstring(L, -1)) {
        printf("[LUA ERROR] remove GXObject with NULL type, refid: %d, ptr: %p\n", refid, ptr);
        lua_settop(L, top);
        return -1;
    }
    const std::string type = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    // The script object lives in the per-type box of the object library, or the global one.
    luaL_getmetatable(L, type.c_str());
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    if (!lua_isuserdata(L, -1)) {
        printf("[LUA ERROR] remove GXObject with NULL userdata, refid: %d, ptr: %p, type: %s\n", refid, ptr,
               type.c_str());
        lua_settop(L, top);
        return -1;
    }
    // Cut the script object loose: later calls on it see a null object, never a dead one.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_pop(L, 1);
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
    return 0;
}

int toluafix_ref_function(lua_State* L, int lo) {
    if (!lua_isfunction(L, lo))
        return 0;
    const int refid = ++s_functionRefIdCounter;
    const int index = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, refid);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return refid;
}

void toluafix_get_function_by_refid(lua_State* L, int refid) {
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid) {
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
