#pragma once

struct lua_State;

namespace gx {

// "gx.TextureCache:addImageAsync": a texture loaded on the loader thread, handed to a
// script function once on the main thread.
class LuaTextureCacheBindings {
public:
    // Into the generated class table; skipped when there is none.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
