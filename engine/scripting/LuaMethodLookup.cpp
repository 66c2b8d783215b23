#include "scripting/LuaMethodLookup.h"

#include "base/Log.h"

#include <lua.hpp>

namespace gx {
namespace LuaMethodLookup {

namespace {

const char* const kStateKey = "gx.methodLookup";
// Any class registered by the bindings shows which C functions index and assign.
const char* const kProbeClass = "gx.Ref";

// Given the registry and the C index and assignment functions, answers the state table:
// { index = ..., newindex = ..., peers = ..., reset = ... }.
//
// Peer tables live in the object's environment, which Lua cannot read without the debug
// library; they are mirrored in a weak table wherever they can change (assignment through
// the class, tolua.setpeer, and from C through forgetPeer). The cache of a class holds
// each method with the class table it came from, and is trusted only while that table
// still holds it; adding a name to a class table goes through `newindex`, which drops
// every cache.
const char kLookupChunk[] = R"(
local registry, cindex, cnewindex = ...
local type, rawget, next, getmetatable = type, rawget, next, getmetatable
local getfenv, metatableOf = debug.getfenv, debug.getmetatable
local peers = setmetatable({}, { __mode = "kv" })
local methods = {}

-- Each method found with the class table holding it and the tables below that one, so a
-- later lookup can see that it still holds it and that no table below has gained the name.
local function build(mt)
    local found, seen, levels = {}, {}, {}
    local level = mt
    while type(level) == "table" do
        for k, v in next, level do
            if type(k) == "string" and not seen[k] then
                seen[k] = true
                if type(v) == "function" and k:sub(1, 2) ~= "__" then
                    local entry = { v, level }
                    for i = 1, #levels do entry[i + 2] = levels[i] end
                    found[k] = entry
                end
            end
        end
        local get = rawget(level, ".get")
        if type(get) == "table" then
            for k in next, get do
                if type(k) == "string" then seen[k] = true end
            end
        end
        levels[#levels + 1] = level
        level = metatableOf(level)
    end
    methods[mt] = found
    return found
end

local function cached(o, k)
    local mt = getmetatable(o)
    local found = methods[mt]
    if found == nil then found = build(mt) end
    local entry = found[k]
    if entry == nil then return nil end
    local m = entry[1]
    if rawget(entry[2], k) ~= m then return nil end
    for i = 3, #entry do
        if rawget(entry[i], k) ~= nil then return nil end
    end
    return m
end

local function index(o, k)
    if type(o) == "userdata" then
        local peer = peers[o]
        if peer ~= nil then
            local v = peer[k]
            if v ~= nil then return v end
        end
        local m = cached(o, k)
        if m ~= nil then return m end
    end
    return cindex(o, k)
end

local function remember(o)
    local env = getfenv(o)
    if env ~= registry then peers[o] = env else peers[o] = nil end
end

local function newindex(o, k, v)
    if type(o) == "userdata" then
        cnewindex(o, k, v)
        remember(o)
    else
        methods = {}
        cnewindex(o, k, v)
    end
end

local tolua = rawget(_G, "tolua")
if type(tolua) == "table" and type(tolua.setpeer) == "function" then
    local setpeer = tolua.setpeer
    tolua.setpeer = function(o, t)
        setpeer(o, t)
        if type(o) == "userdata" then remember(o) end
    end
end

return {
    index = index,
    newindex = newindex,
    peers = peers,
    reset = function() methods = {} end,
}
)";

lua_CFunction metaFunction(lua_State* L, int table, const char* event) {
    lua_pushstring(L, event);
    lua_rawget(L, table);
    lua_CFunction function = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    return function;
}

// Pushes the state table, making it on first use; false (nothing pushed) when the
// bindings are not registered.
bool pushState(lua_State* L) {
    lua_pushstring(L, kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);

    lua_pushstring(L, kProbeClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    const int probe = lua_gettop(L);
    if (luaL_loadbuffer(L, kLookupChunk, sizeof(kLookupChunk) - 1, "method lookup") != 0) {
        log("method lookup: %s", lua_tostring(L, -1));
        lua_pop(L, 2);
        return false;
    }
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, "__index");
    lua_rawget(L, probe);
    lua_pushstring(L, "__newindex");
    lua_rawget(L, probe);
    if (lua_pcall(L, 3, 1, 0) != 0 || !lua_istable(L, -1)) {
        log("method lookup: %s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "no state table");
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, probe);
    lua_pushstring(L, kStateKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

} // namespace

void install(lua_State* L) {
    const int top = lua_gettop(L);
    lua_pushstring(L, kProbeClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    const lua_CFunction classIndex = metaFunction(L, lua_gettop(L), "__index");
    const lua_CFunction classNewIndex = metaFunction(L, lua_gettop(L), "__newindex");
    lua_settop(L, top);
    if (classIndex == nullptr || classNewIndex == nullptr || !pushState(L))
        return;
    const int state = lua_gettop(L);
    lua_getfield(L, state, "index");
    lua_getfield(L, state, "newindex");
    const int index = state + 1;
    const int newIndex = state + 2;

    // Class tables are the registry's string-keyed tables that map back to their name.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        const int value = lua_gettop(L);
        if (lua_type(L, value - 1) == LUA_TSTRING && lua_istable(L, value)) {
            lua_pushvalue(L, value);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool isClass = lua_rawequal(L, -1, value - 1) != 0;
            lua_pop(L, 1);
            if (isClass && metaFunction(L, value, "__index") == classIndex &&
                metaFunction(L, value, "__newindex") == classNewIndex) {
                lua_pushstring(L, "__index");
                lua_pushvalue(L, index);
                lua_rawset(L, value);
                lua_pushstring(L, "__newindex");
                lua_pushvalue(L, newIndex);
                lua_rawset(L, value);
            }
        }
        lua_pop(L, 1);
    }
    lua_getfield(L, state, "reset");
    lua_call(L, 0, 0);
    lua_settop(L, top);
}

void forgetPeer(lua_State* L, int index) {
    const int object = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_pushstring(L, kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "peers");
        lua_pushvalue(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace LuaMethodLookup
} // namespace gx
