#include "scripting/LuaParticleBindings.h"

#include <lua.hpp>
#include <tolua++.h>

#include "particles/ParticleBatchNode.h"
#include "particles/ParticleSystem.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

const char* const kParticleSystem = "gx.ParticleSystem";
const char* const kParticleBatchNode = "gx.ParticleBatchNode";

// Registry keys of the functions the two-number forms replaced.
const char* const kSystemPrevious = "gx.ParticleSystem:setBlendFunc:previous";
const char* const kBatchPrevious = "gx.ParticleBatchNode:setBlendFunc:previous";

// Calls the replaced function with every argument; false when there is none.
bool callPrevious(lua_State* L, const char* key, int* results) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_insert(L, 1);
    const int arguments = lua_gettop(L) - 1;
    lua_call(L, arguments, LUA_MULTRET);
    *results = lua_gettop(L);
    return true;
}

bool readFactors(lua_State* L, BlendFunc* blend) {
    unsigned source = 0;
    unsigned destination = 0;
    if (!luaval_to_uint32(L, 2, &source) || !luaval_to_uint32(L, 3, &destination))
        return false;
    *blend = BlendFunc{source, destination};
    return true;
}

int setSystemBlendFunc(lua_State* L) {
    const int count = lua_gettop(L) - 1;
    if (count != 2) {
        int results = 0;
        if (callPrevious(L, kSystemPrevious, &results))
            return results;
        return luaL_error(L, "'setBlendFunc' has wrong number of arguments: %d, was expecting %d\n", count,
                          2);
    }
    auto* system = static_cast<ParticleSystem*>(LuaBinding::toObject(L, 1));
    BlendFunc blend{};
    if (readFactors(L, &blend))
        system->setBlendFunc(blend);
    return 0;
}

int setBatchBlendFunc(lua_State* L) {
    const int count = lua_gettop(L) - 1;
    if (count != 2) {
        int results = 0;
        if (callPrevious(L, kBatchPrevious, &results))
            return results;
        return 0;
    }
    auto* node = static_cast<ParticleBatchNode*>(LuaBinding::toObject(L, 1));
    BlendFunc blend{};
    if (readFactors(L, &blend))
        node->setBlendFunc(blend);
    return 0;
}

// Keeps the class's current setBlendFunc under key before it is replaced.
void keepPrevious(lua_State* L, const char* scriptType, const char* key) {
    luaL_getmetatable(L, scriptType);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "setBlendFunc");
        lua_rawget(L, -2);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
    lua_pop(L, 1);
}

const LuaFunction kSystemFunctions[] = {
    LuaFunction("setBlendFunc", setSystemBlendFunc).object("self", "tolua_gx_setBlendFunc"),
};

const LuaFunction kBatchFunctions[] = {
    LuaFunction("setBlendFunc", setBatchBlendFunc).object("cobj", "lua_gx_ParticleBatchNode_setBlendFunc"),
};

} // namespace

void LuaParticleBindings::registerFunctions(lua_State* L) {
    keepPrevious(L, kParticleSystem, kSystemPrevious);
    keepPrevious(L, kParticleBatchNode, kBatchPrevious);
    LuaBinding::registerInClass(L, kParticleSystem, kSystemFunctions);
    LuaBinding::registerInClass(L, kParticleBatchNode, kBatchFunctions);
}

} // namespace gx
