#pragma once

struct lua_State;

namespace gx {

// The hand-written shader and texture functions: "gx.GLProgram" create, getProgram, the
// uniform setters and lookups, "gx.GLProgramState" setVertexAttribPointer and
// "gx.Texture2D" setTexParameters from four numbers.
class LuaShaderBindings {
public:
    // After the generated classes: these replace the generated functions of those names.
    static void registerFunctions(lua_State* L);
};

} // namespace gx
