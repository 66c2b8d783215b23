#pragma once

struct lua_State;

namespace gx {

// Engine operations the generated bindings cannot express: the application's 64-bit
// platform queries, the GL view's touches, and property files owned by the script.
class LuaEngineAdditionBindings {
public:
    // Into the generated class tables; a class without one is skipped.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
