#pragma once

struct lua_State;

namespace gx {

// Script drawing: the class "gx.GLNode", the table "DrawPrimitives" inside "gx" and the
// global table "gl".
class LuaGLNodeBindings {
public:
    // After the generated "gx" module: "gx.GLNode" with create and setShaderProgram,
    // "gx.DrawPrimitives", then the "gl" table.
    static void registerGLNodeAndGLBindings(lua_State* L);
    // Later: registerScriptDrawHandler and unregisterScriptDrawHandler into the class table
    // (nothing when there is none).
    static void registerGLNodeDrawHandlerBindings(lua_State* L);
};

} // namespace gx
