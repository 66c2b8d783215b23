/*
 * Connects script calls to shader programs, vertex attribute state and texture parameters. Each
 * binding reads its arguments from the Lua stack, with the object or class table at position 1,
 * converts them and calls one engine method. The six array setters share a template that takes its
 * error texts, element width and target method from a small descriptor. Three tables pair script
 * names with the C functions and their argument counts, and registration adds each table to the
 * class it belongs to.
 */
#include "scripting/LuaShaderBindings.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include <GLES2/gl2.h>
#include <lua.hpp>

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaGLBindings.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// Used for the self check, for pushing new programs and for registration, so the three have to
// keep the same text.
const char* const kProgramType = "gx.GLProgram";

// Fetches the program at position 1. The word and binding go into the error text, and callers use
// the result without a null test.
GLProgram* programSelf(lua_State* L, const char* word, const char* binding, bool lineBreak) {
    return luaval_to_self<GLProgram>(L, kProgramType, word, binding, lineBreak);
}

// Position 1 holds the class table, so the two file names start at position 2.
int createProgram(lua_State* L) {
    std::string vertexFile;
    std::string fragmentFile;
    luaval_to_std_string(L, 2, &vertexFile);
    luaval_to_std_string(L, 3, &fragmentFile);
    auto* program = new (std::nothrow) GLProgram();
    // The nothrow allocation gives null when memory runs out; the script then gets no value
    // instead of a C++ exception crossing Lua.
    if (program == nullptr)
        return 0;
    // Hands the creating reference to the autorelease pool, so nothing here has to release the
    // program afterwards.
    program->autorelease();
    program->initWithFilenames(vertexFile, fragmentFile);
    object_to_luaval(L, kProgramType, program);
    return 1;
}

// The script gets the program's id as a plain number, not as an object.
int getProgram(lua_State* L) {
    GLProgram* program = programSelf(L, "self", "tolua_gx_GLProgram_getProgram", true);
    lua_pushnumber(L, program->getProgram());
    return 1;
}

// Converting a double outside the float range is undefined in C++, so such values become an
// infinity of the same sign: 1e39 gives +infinity and -1e39 gives -infinity. NaN fails the
// comparison and is converted as it is. A value that is not a number reads as 0, as lua_tonumber
// does.
float uniformNumber(lua_State* L, int index) {
    const double value = lua_tonumber(L, index);
    return std::fabs(value) > std::numeric_limits<float>::max()
               ? (value > 0 ? std::numeric_limits<float>::infinity()
                            : -std::numeric_limits<float>::infinity())
               : static_cast<float>(value);
}

int setUniformLocationF32(lua_State* L) {
    GLProgram* program = programSelf(L, "self", "tolua_gx_GLProgram_getProgram", true);
    const int location = LuaGLBindings::toInt(L, 2);
    // Two stack positions are the program and the location; the rest are components. A call with a
    // location and three values has a top of 5, and 5 - 2 = 3 picks the 3f setter.
    switch (lua_gettop(L) - 2) {
    case 1:
        program->setUniformLocationWith1f(location, uniformNumber(L, 3));
        break;
    case 2:
        program->setUniformLocationWith2f(location, uniformNumber(L, 3), uniformNumber(L, 4));
        break;
    case 3:
        program->setUniformLocationWith3f(location, uniformNumber(L, 3), uniformNumber(L, 4),
                                          uniformNumber(L, 5));
        break;
    // Stands for four components, the largest count that kLocationAndOneToFour lets through.
    default:
        program->setUniformLocationWith4f(location, uniformNumber(L, 3), uniformNumber(L, 4),
                                          uniformNumber(L, 5), uniformNumber(L, 6));
        break;
    }
    return 0;
}

// The name at argument 2: a string or a number as text, nil as ""; false for anything else.
bool nameArgument(lua_State* L, std::string* name) {
    // The type is tested before converting, so a table or a boolean is refused whatever the
    // conversion would make of it.
    const int type = lua_type(L, 2);
    if (type != LUA_TSTRING && type != LUA_TNUMBER && type != LUA_TNIL)
        return false;
    return luaval_to_std_string(L, 2, name);
}

// A name of the wrong type returns no value at all, while a name the program does not know returns
// nil. A found uniform is converted to a script value.
int getUniform(lua_State* L) {
    GLProgram* program = programSelf(L, "cobj", "lua_gx_GLProgram_getUniform", false);
    std::string name;
    if (!nameArgument(L, &name))
        return 0;
    if (Uniform* uniform = program->getUniform(name))
        uniform_to_luaval(L, *uniform);
    else
        lua_pushnil(L);
    return 1;
}

// Follows the same contract as getUniform: no value for a bad name type, nil for an unknown
// attribute.
int getVertexAttrib(lua_State* L) {
    GLProgram* program = programSelf(L, "cobj", "lua_gx_GLProgram_getVertexAttrib", false);
    std::string name;
    if (!nameArgument(L, &name))
        return 0;
    if (VertexAttrib* attribute = program->getVertexAttrib(name))
        vertexattrib_to_luaval(L, *attribute);
    else
        lua_pushnil(L);
    return 1;
}

// One of the six array setters: k values an element, read as floats or truncated to
// integers.
template <class T> struct UniformArraySetter {
    // Names the script function in the self check and in both error messages.
    const char* binding;
    // Appears in the message for a failed allocation.
    const char* arrayName;
    // How many values make up one element: 4, 9 or 16 for the matrices, and 2, 3 or 4 for the
    // integer vectors.
    int perElement;
    // Its last argument counts elements, not single values.
    void (GLProgram::*set)(int, const T*, unsigned);
};

// Has no general body: float and int are specialised below, and another type would fail to link.
template <class T> T uniformValue(lua_State* L, int tableIndex, int i);

// Reads entry i (counted from 1) without metamethods. The table index has to be positive, because
// the push would shift a negative one.
template <> float uniformValue<float>(lua_State* L, int tableIndex, int i) {
    lua_rawgeti(L, tableIndex, i);
    const float value = uniformNumber(L, -1);
    // Each read leaves the stack as it found it, so a long array does not make the stack grow.
    lua_pop(L, 1);
    return value;
}

// The integer counterpart: the pushed entry is addressed by its absolute position and converted by
// the shared GL helper.
template <> int uniformValue<int>(lua_State* L, int tableIndex, int i) {
    lua_rawgeti(L, tableIndex, i);
    const int value = LuaGLBindings::toInt(L, lua_gettop(L));
    lua_pop(L, 1);
    return value;
}

// Script arguments are the location, a table of values and an element count. The table is copied
// into a temporary array that lives until the setter returns.
template <class T> int setUniformArray(lua_State* L, const UniformArraySetter<T>& setter) {
    GLProgram* program = programSelf(L, "cobj", setter.binding, false);
    int location = 0;
    unsigned count = 0;
    // The location is at 2, the table at 3 and the count at 4; all are checked before memory is
    // allocated.
    if (!luaval_to_int32(L, 2, &location) || !luaval_to_uint32(L, 4, &count) || !lua_istable(L, 3))
        return luaL_error(L, "Parse params error in the %s", setter.binding);
    // GL sets no more elements than the uniform array has.
    const long long elements = LuaGLBindings::uniformElements(
        static_cast<int>(std::min<unsigned>(count, static_cast<unsigned>(std::numeric_limits<int>::max()))));
    // The product is taken in long long. Two 3x3 matrices need 2 * 9 = 18 values. A count of zero
    // still allocates and reads one value, so the setter gets a pointer to a real entry, together
    // with an element count of 0.
    const std::size_t size = static_cast<std::size_t>(std::max<long long>(elements * setter.perElement, 1));
    std::unique_ptr<T[]> values(new (std::nothrow) T[size]);
    if (!values)
        return luaL_error(L, "Allocate %s in the %s failed!", setter.arrayName, setter.binding);
    // Lua arrays start at 1, hence the shift by one between the two indexes.
    for (std::size_t i = 0; i < size; ++i)
        values[i] = uniformValue<T>(L, 3, static_cast<int>(i + 1));
    (program->*setter.set)(location, values.get(), static_cast<unsigned>(elements));
    // Dropping everything but the program makes it the return value, so scripts can chain calls.
    lua_settop(L, 1);
    return 1;
}

// The wrappers from here on differ in binding text, element width and target method; the width has
// to fit the method, since it decides how many values are copied.
int setUniformLocationWithMatrix2fv(lua_State* L) {
    return setUniformArray<float>(L, {"lua_gx_GLProgram_setUniformLocationWithMatrix2fv", "matrixArry", 4,
                                      &GLProgram::setUniformLocationWithMatrix2fv});
}
int setUniformLocationWithMatrix3fv(lua_State* L) {
    return setUniformArray<float>(L, {"lua_gx_GLProgram_setUniformLocationWithMatrix3fv", "matrixArry", 9,
                                      &GLProgram::setUniformLocationWithMatrix3fv});
}
int setUniformLocationWithMatrix4fv(lua_State* L) {
    return setUniformArray<float>(L, {"lua_gx_GLProgram_setUniformLocationWithMatrix4fv", "matrixArry", 16,
                                      &GLProgram::setUniformLocationWithMatrix4fv});
}
// The int setters name their array differently in the allocation message and read through the int
// specialisation.
int setUniformLocationWith2iv(lua_State* L) {
    return setUniformArray<int>(L, {"lua_gx_GLProgram_setUniformLocationWith2iv", "intArray", 2,
                                    &GLProgram::setUniformLocationWith2iv});
}
int setUniformLocationWith3iv(lua_State* L) {
    return setUniformArray<int>(L, {"lua_gx_GLProgram_setUniformLocationWith3iv", "intArray", 3,
                                    &GLProgram::setUniformLocationWith3iv});
}
int setUniformLocationWith4iv(lua_State* L) {
    return setUniformArray<int>(L, {"lua_gx_GLProgram_setUniformLocationWith4iv", "intArray", 4,
                                    &GLProgram::setUniformLocationWith4iv});
}

// Six arguments follow the state: name, size, type, normalized, stride and offset.
int setVertexAttribPointer(lua_State* L) {
    auto* state = luaval_to_self<GLProgramState>(L, "gx.GLProgramState",
                                                 "lua_gx_GLProgramState_setVertexAttribPointer");
    std::string name;
    int size = 0;
    unsigned type = 0;
    bool normalized = false;
    int stride = 0;
    unsigned long long pointer = 0;
    // The first argument that does not convert ends the call with no result and leaves the
    // attribute unchanged.
    if (!luaval_to_std_string(L, 2, &name) || !luaval_to_int32(L, 3, &size) ||
        !luaval_to_uint32(L, 4, &type) || !luaval_to_boolean(L, 5, &normalized) ||
        !luaval_to_int32(L, 6, &stride) || !luaval_to_ulong(L, 7, &pointer))
        return 0;
    // The pointer is an offset into the bound buffer; without one GL would read it as an
    // address in our memory.
    GLint buffer = 0;
    // Asks GL for the buffer bound at this moment, so a script has to bind its buffer before this
    // call.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    if (buffer == 0) {
        log("gx.GLProgramState:setVertexAttribPointer: no array buffer is bound; '%s' left as it was",
            name.c_str());
        return 0;
    }
    state->setVertexAttribPointer(name, size, type, normalized, stride,
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(pointer)));
    // On success the state itself is returned; the refusals above return nothing.
    lua_settop(L, 1);
    return 1;
}

unsigned textureParameter(lua_State* L, int index) {
    return LuaGLBindings::toUnsigned(L, index);
}

int setTexParameters(lua_State* L) {
    // The table entry sets no argument count, so it is checked here, before the object is looked
    // at.
    const int count = lua_gettop(L) - 1;
    if (count != 4)
        return luaL_error(
            L, "'setTexParameters' function of Texture2D wrong number of arguments: %d, was expecting %d\n",
            count, 4);
    auto* texture =
        luaval_to_self<Texture2D>(L, "gx.Texture2D", "self", "tolua_gx_Texture2D_setTexParameters", true);
    // Arguments 2 to 5 fill the fields of the structure in their declared order.
    Texture2D::TexParams parameters{textureParameter(L, 2), textureParameter(L, 3), textureParameter(L, 4),
                                    textureParameter(L, 5)};
    texture->setTexParameters(parameters);
    return 0;
}

// Bit n accepts n arguments after the object. The location plus one to four components makes 2 to
// 5 arguments, so bits 2 to 5 are set.
constexpr std::uint32_t kLocationAndOneToFour = (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);

// Entries with object() repeat the word and binding text that the function passes to programSelf;
// change both together. Counts leave out the object or class table at position 1.
const LuaFunction kProgramFunctions[] = {
    LuaFunction("create", createProgram).onTable().count(2, "gx.GLProgram:create", LuaCountText::N6),
    LuaFunction("getProgram", getProgram)
        .object("self", "tolua_gx_GLProgram_getProgram", true)
        .count(0, "gx.GLProgram:getProgram"),
    LuaFunction("setUniformLocationF32", setUniformLocationF32)
        .object("self", "tolua_gx_GLProgram_getProgram", true)
        .counts(kLocationAndOneToFour, 2, "gx.GLProgram:setUniformLocationF32", LuaCountText::N5),
    LuaFunction("getUniform", getUniform)
        .object("cobj", "lua_gx_GLProgram_getUniform")
        .count(1, "gx.GLProgram:getUniform:getUniform", LuaCountText::N2),
    LuaFunction("getVertexAttrib", getVertexAttrib)
        .object("cobj", "lua_gx_GLProgram_getVertexAttrib")
        .count(1, "gx.GLProgram:getVertexAttrib", LuaCountText::N2),
    LuaFunction("setUniformLocationWithMatrix2fv", setUniformLocationWithMatrix2fv)
        .object("cobj", "lua_gx_GLProgram_setUniformLocationWithMatrix2fv")
        .count(3, "gx.GLProgram:setUniformLocationWithMatrix2fv", LuaCountText::N2),
    LuaFunction("setUniformLocationWithMatrix3fv", setUniformLocationWithMatrix3fv)
        .object("cobj", "lua_gx_GLProgram_setUniformLocationWithMatrix3fv")
        .count(3, "gx.GLProgram:setUniformLocationWithMatrix3fv", LuaCountText::N2),
    LuaFunction("setUniformLocationWithMatrix4fv", setUniformLocationWithMatrix4fv)
        .object("cobj", "lua_gx_GLProgram_setUniformLocationWithMatrix4fv")
        .count(3, "gx.GLProgram:setUniformLocationWithMatrix4fv", LuaCountText::N2),
    LuaFunction("setUniformLocationWith2iv", setUniformLocationWith2iv)
        .object("cobj", "lua_gx_GLProgram_setUniformLocationWith2iv")
        .count(3, "gx.GLProgram:setUniformLocationWith2iv", LuaCountText::N2),
    LuaFunction("setUniformLocationWith3iv", setUniformLocationWith3iv)
        .object("cobj", "lua_gx_GLProgram_setUniformLocationWith3iv")
        .count(3, "gx.GLProgram:setUniformLocationWith3iv", LuaCountText::N2),
    LuaFunction("setUniformLocationWith4iv", setUniformLocationWith4iv)
        .object("cobj", "lua_gx_GLProgram_setUniformLocationWith4iv")
        .count(3, "gx.GLProgram:setUniformLocationWith4iv", LuaCountText::N2),
};

const LuaFunction kProgramStateFunctions[] = {
    LuaFunction("setVertexAttribPointer", setVertexAttribPointer)
        .object("cobj", "lua_gx_GLProgramState_setVertexAttribPointer")
        .count(6, "gx.GLProgramState:setVertexAttribPointer", LuaCountText::N2),
};

// No count is given here because setTexParameters checks its own and raises its own text.
const LuaFunction kTextureFunctions[] = {
    LuaFunction("setTexParameters", setTexParameters)
        .object("self", "tolua_gx_Texture2D_setTexParameters", true),
};

} // namespace

void LuaShaderBindings::registerFunctions(lua_State* L) {
    // Each table goes into a class looked up by its type name; no class is created here.
    LuaBinding::registerInClass(L, kProgramType, kProgramFunctions);
    LuaBinding::registerInClass(L, "gx.GLProgramState", kProgramStateFunctions);
    LuaBinding::registerInClass(L, "gx.Texture2D", kTextureFunctions);
}

} // namespace gx
