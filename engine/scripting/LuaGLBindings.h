#pragma once

struct lua_State;
struct tolua_Error;

namespace gx {

// The global script table "gl": OpenGL ES 2.0 under script names. The argument checks and
// the plain functions are generated from tools/bindings/gl.table (GlFunctions.cpp in the
// build tree); the functions with their own algorithms are written here and run once the
// generated checks have passed. Main thread only, with the frame's context current.
class LuaGLBindings {
public:
    // Declares the global table "gl" and fills it.
    static void registerModule(lua_State* L);
    // Generated: every function of the table, in its order, into the table at the index.
    static void registerTableFunctions(lua_State* L, int tableIndex);

    // The script number at the index as GL takes it: unsigned values and signed ones
    // truncated toward zero (and clamped; negative unsigned values give 0), floats, and GL
    // booleans as the low byte of the truncated number.
    static unsigned toUnsigned(lua_State* L, int index);
    static int toInt(lua_State* L, int index);
    static float toFloat(lua_State* L, int index);
    static unsigned char toGLBoolean(lua_State* L, int index);
    // Entry i of the table at the index, 0 unless it is a number.
    template <class T> static T tableElement(lua_State* L, int index, int i);
    // How many array elements a uniform setter with this count can make GL read: no more
    // than the count, nor than an array uniform can have.
    static long long uniformElements(int count);
    // Raises "#ferror in function '<glName>'." with the failed kind test's record.
    static int argumentError(lua_State* L, const char* glName, tolua_Error* error);

    // Written by hand; the arguments have passed their kind tests.
    static int getSupportedExtensions(lua_State* L);
    static int createBuffer(lua_State* L);
    static int createFramebuffer(lua_State* L);
    static int createRenderbuffer(lua_State* L);
    static int createTexture(lua_State* L);
    static int deleteBuffer(lua_State* L);
    static int deleteFramebuffer(lua_State* L);
    static int deleteRenderbuffer(lua_State* L);
    static int deleteTexture(lua_State* L);
    static int shaderSource(lua_State* L);
    static int getProgramInfoLog(lua_State* L);
    static int getShaderInfoLog(lua_State* L);
    static int getShaderSource(lua_State* L);
    static int getActiveAttrib(lua_State* L);
    static int getActiveUniform(lua_State* L);
    static int getAttachedShaders(lua_State* L);
    static int getUniform(lua_State* L);
    static int drawElements(lua_State* L);
    static int readPixels(lua_State* L);
    static int texImage2D(lua_State* L);
    static int texSubImage2D(lua_State* L);
    static int compressedTexImage2D(lua_State* L);
    static int compressedTexSubImage2D(lua_State* L);
    static int vertexAttribPointer(lua_State* L);
    static int glEnableVertexAttribs(lua_State* L);
};

template <> float LuaGLBindings::tableElement<float>(lua_State* L, int index, int i);
template <> int LuaGLBindings::tableElement<int>(lua_State* L, int index, int i);
template <> unsigned char LuaGLBindings::tableElement<unsigned char>(lua_State* L, int index, int i);
template <> unsigned short LuaGLBindings::tableElement<unsigned short>(lua_State* L, int index, int i);
template <> unsigned LuaGLBindings::tableElement<unsigned>(lua_State* L, int index, int i);

} // namespace gx
