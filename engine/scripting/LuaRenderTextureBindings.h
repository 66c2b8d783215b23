#pragma once

struct lua_State;

namespace gx {

// The hand-written script functions of "gx.RenderTexture": "endToLua" ("end" is a word
// the script language keeps for itself) and "saveToFile" with a script function.
class LuaRenderTextureBindings {
public:
    // After the generated classes.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
