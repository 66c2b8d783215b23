#pragma once

struct lua_State;

namespace gx {

// The table "DrawPrimitives" inside "gx": the engine's immediate drawing functions, each
// checking the kinds of its arguments first.
class LuaDrawPrimitivesBindings {
public:
    // Fills the table at the index.
    static void registerFunctions(lua_State* L, int tableIndex);
};

} // namespace gx
