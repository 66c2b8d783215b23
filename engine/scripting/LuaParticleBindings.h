#pragma once

struct lua_State;

namespace gx {

// The hand-written script functions of particles: the shared two-number setBlendFunc of
// "gx.ParticleSystem" and "gx.ParticleBatchNode".
class LuaParticleBindings {
public:
    // After the generated classes: any other argument count goes on to the function the
    // class had before (the generated one taking a blend-function table), when it has one.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
