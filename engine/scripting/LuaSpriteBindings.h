#pragma once

struct lua_State;

namespace gx {

// The hand-written script functions of sprites: the create forms, the polygon mode and
// the effect setters, plus the script-owned polygon record and the polygon generator.
class LuaSpriteBindings {
public:
    // After the generated classes: the sprite functions replace the generated ones.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
