#include "scripting/LuaParticleBindings.h"

#include <lua.hpp>

#include "scripting/LuaBinding.h"
#include "scripting/LuaBlendFuncBinding.h"

namespace gx {

namespace {

// The batch node's own wiring: a system given a batch node it is not a child of would write
// its quads into that node's atlas, and keep a pointer to it after it is freed.
int refuseSetBatchNode(lua_State* L) {
    return luaL_error(L, "gx.ParticleSystem:setBatchNode is the batch node's own wiring; use "
                         "batchNode:addChild(system)");
}

const LuaFunction kParticleSystemFunctions[] = {
    LuaFunction("setBatchNode", refuseSetBatchNode).object("cobj", "lua_gx_ParticleSystem_setBatchNode"),
};

} // namespace

void LuaParticleBindings::registerFunctions(lua_State* L) {
    LuaBlendFuncBinding::install(L, "gx.ParticleSystem");
    LuaBlendFuncBinding::install(L, "gx.ParticleBatchNode");
    LuaBinding::registerInClass(L, "gx.ParticleSystem", kParticleSystemFunctions);
}

} // namespace gx
