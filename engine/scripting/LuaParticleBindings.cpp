/*
 * Installs the same blend function binding on two particle classes, one call for each.
 */
#include "scripting/LuaParticleBindings.h"

#include "scripting/LuaBlendFuncBinding.h"

namespace gx {

void LuaParticleBindings::registerFunctions(lua_State* L) {
    LuaBlendFuncBinding::install(L, "gx.ParticleSystem");
    LuaBlendFuncBinding::install(L, "gx.ParticleBatchNode");
}

} // namespace gx
