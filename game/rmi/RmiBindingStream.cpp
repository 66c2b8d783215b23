/*
 * Exposes the serialize stream to Lua, with one small function for each read or write. A write
 * checks its argument, passes it to the stream and mostly answers the same stream so that calls
 * can be chained; a read pushes the value it took. The argument helpers raise a Lua error on a
 * wrong type, while the wide string and file functions have quieter rules of their own. Macros
 * generate the numeric functions and the table rows from the operation's name, and registerStream
 * installs the result during RmiBinding::registerModule.
 */
#include "game/rmi/RmiBinding.h"

#include <string>
#include <typeinfo>

#include <lua.hpp>
#include <tolua++.h>

#include "game/rmi/CLuaNxeSerializestream.h"
#include "nxf/base/CException.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptTypeMaps.h"

namespace {

const char* const kStream = "CLuaNxeSerializestream";

// Each operation's binding name, as its error texts give it.
#define STREAM_BINDING(op) "lua_kel_rmi_CLuaNxeSerializestream_" #op

CLuaNxeSerializestream* self(lua_State* L, const char* binding) {
    return gx::luaval_to_self<CLuaNxeSerializestream>(L, kStream, binding);
}

// The helpers below ignore the result and carry on after calling this, which is right only because
// lua_error never returns.
int streamArgumentError(lua_State* L, const char* binding) {
    lua_pushfstring(L, "invalid arguments in function '%s'", binding);
    return lua_error(L);
}

double numberAt(lua_State* L, int index, const char* binding) {
    // A numeric string passes as well: "12" is read as 12.
    if (!lua_isnumber(L, index))
        streamArgumentError(L, binding);
    return lua_tonumber(L, index);
}

int64_t integerAt(lua_State* L, int index, const char* binding) {
    // The value arrives as a Lua number and is converted here, so the integer writes share one
    // truncation rule.
    return CLuaNxeSerializestream::toLong64(numberAt(L, index, binding));
}

std::string textAt(lua_State* L, int index, const char* binding) {
    // Numbers pass too and are converted to text. The test stands before the string is built, so
    // the error jump passes over no string of this function.
    if (!lua_isstring(L, index))
        streamArgumentError(L, binding);
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

bool booleanAt(lua_State* L, int index, const char* binding) {
    // Nil counts as false. Other types are refused rather than tested for truth, since in Lua even
    // 0 is true.
    if (!lua_isboolean(L, index) && !lua_isnil(L, index))
        streamArgumentError(L, binding);
    return lua_toboolean(L, index) != 0;
}

void pushText(lua_State* L, const std::string& text) {
    // The length is passed along, so text with zero bytes inside reaches the script whole.
    lua_pushlstring(L, text.data(), text.size());
}

int getInstance(lua_State* L) {
    // Index 1 is the class table, so fewer than two values means no argument, and clear is then
    // true. getInstance(false) and getInstance(nil) both give false.
    const bool clear = lua_gettop(L) < 2 || lua_toboolean(L, 2) != 0;
    // No ownership goes to Lua, as the shared stream must not die with a script reference.
    tolua_pushusertype(L, CLuaNxeSerializestream::getInstance(clear), kStream);
    return 1;
}

int makeNew(lua_State* L) {
    // Unlike the shared stream, this one belongs to the script and is deleted by collect.
    tolua_pushusertype_and_takeownership(L, new CLuaNxeSerializestream, kStream);
    return 1;
}

int collect(lua_State* L) {
    delete static_cast<CLuaNxeSerializestream*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// Writes answer the stream, for chaining.
#define WRITE_INTEGER(op)                                                                                    \
    int op(lua_State* L) {                                                                                   \
        self(L, STREAM_BINDING(op))->op(integerAt(L, 2, STREAM_BINDING(op)));                                \
        lua_settop(L, 1);                                                                                    \
        return 1;                                                                                            \
    }
// Hands the Lua number on unconverted, so fractions reach the stream's method, which decides what
// to do with them.
#define WRITE_NUMBER(op)                                                                                     \
    int op(lua_State* L) {                                                                                   \
        self(L, STREAM_BINDING(op))->op(numberAt(L, 2, STREAM_BINDING(op)));                                 \
        lua_settop(L, 1);                                                                                    \
        return 1;                                                                                            \
    }
// Reads before pushing, and every result becomes a Lua number whatever type the stream's method
// returns.
#define READ_NUMBER(op)                                                                                      \
    int op(lua_State* L) {                                                                                   \
        CLuaNxeSerializestream* stream = self(L, STREAM_BINDING(op));                                        \
        const lua_Number value = static_cast<lua_Number>(stream->op());                                      \
        lua_pushnumber(L, value);                                                                            \
        return 1;                                                                                            \
    }

// The one name gives the binding function, the stream method it calls and the name in error texts.
// writeLong64 is in the number group, so its value does not pass through integerAt.
WRITE_INTEGER(writeByte)
WRITE_INTEGER(writeShort)
WRITE_INTEGER(writeInt)
WRITE_INTEGER(writeSize)
WRITE_INTEGER(writeDate)
WRITE_NUMBER(writeLong64)
WRITE_NUMBER(writeFloat)
WRITE_NUMBER(writeDouble)
READ_NUMBER(readByte)
READ_NUMBER(readShort)
READ_NUMBER(readInt)
READ_NUMBER(readLong64)
READ_NUMBER(readFloat)
READ_NUMBER(readDouble)
READ_NUMBER(readSize)
READ_NUMBER(readDate)

int writeBool(lua_State* L) {
    self(L, STREAM_BINDING(writeBool))->writeBool(booleanAt(L, 2, STREAM_BINDING(writeBool)));
    lua_settop(L, 1);
    return 1;
}

int readBool(lua_State* L) {
    const bool value = self(L, STREAM_BINDING(readBool))->readBool();
    lua_pushboolean(L, value);
    return 1;
}

int writeString(lua_State* L) {
    self(L, STREAM_BINDING(writeString))->writeString(textAt(L, 2, STREAM_BINDING(writeString)));
    lua_settop(L, 1);
    return 1;
}

int readString(lua_State* L) {
    const std::string value = self(L, STREAM_BINDING(readString))->readString();
    pushText(L, value);
    return 1;
}

// Scripts hold wide strings as UTF-8 text; text that is not UTF-8 is refused.
int writeWString(lua_State* L) {
    CLuaNxeSerializestream* stream = self(L, STREAM_BINDING(writeWString));
    // A value that is no string is ignored without an error. This function returns nothing even on
    // success, so it cannot be chained like the other writes.
    if (!lua_isstring(L, 2))
        return 0;
    const std::string text = textAt(L, 2, STREAM_BINDING(writeWString));
    bool written = false;
    try {
        stream->writeWString(text);
        written = true;
    } catch (const nxf::CException&) {
    }
    // Raised outside the handler: the script error must not leave from inside a catch.
    if (!written)
        return streamArgumentError(L, STREAM_BINDING(writeWString));
    return 0;
}

int readWString(lua_State* L) {
    const std::string value = self(L, STREAM_BINDING(readWString))->readWString();
    pushText(L, value);
    return 1;
}

int writeException(lua_State* L) {
    CLuaNxeSerializestream* stream = self(L, STREAM_BINDING(writeException));
    const std::string text = textAt(L, 2, STREAM_BINDING(writeException));
    // The script gives the text first and the number second; the number is truncated as in the
    // integer writes.
    stream->writeException(text, integerAt(L, 3, STREAM_BINDING(writeException)));
    lua_settop(L, 1);
    return 1;
}

int readException(lua_State* L) {
    CLuaNxeSerializestream* stream = self(L, STREAM_BINDING(readException));
    stream->readException();
    // Answers the stream itself, not what was read from it.
    tolua_pushusertype(L, stream, kStream);
    return 1;
}

int setUseBitMark(lua_State* L) {
    self(L, STREAM_BINDING(setUseBitMark))->setUseBitMark(booleanAt(L, 2, STREAM_BINDING(setUseBitMark)));
    lua_settop(L, 1);
    return 1;
}

// Always the shared stream, whatever object it is called on.
int readBin(lua_State* L) {
    (void)self(L, STREAM_BINDING(readBin));
    // Three outcomes: no result at all for a path that is no string, nil when the read fails, and
    // the shared stream when it succeeds.
    if (!lua_isstring(L, 2))
        return 0;
    size_t length = 0;
    const char* path = lua_tolstring(L, 2, &length);
    if (!CLuaNxeSerializestream::readBin(std::string(path, length))) {
        lua_pushnil(L);
        return 1;
    }
    // Asks for the shared stream with false, so the request to clear is not made right after the
    // data was read.
    tolua_pushusertype(L, CLuaNxeSerializestream::getInstance(false), kStream);
    return 1;
}

using gx::LuaCountText;
using gx::LuaFunction;

// The count n leaves out the stream itself. The binding function must be named exactly like the
// script method, because #op makes the script name from it.
#define METHOD(op, n)                                                                                        \
    LuaFunction(#op, op)                                                                                     \
        .object("cobj", STREAM_BINDING(op))                                                                  \
        .count(n, "CLuaNxeSerializestream:" #op, LuaCountText::N2)

const LuaFunction kStreamFunctions[] = {
    LuaFunction("getInstance", getInstance)
        .onTable()
        .counts(0x3u, 0, "CLuaNxeSerializestream:getInstance", LuaCountText::N2),
    LuaFunction("new", makeNew).onTable().count(0, "CLuaNxeSerializestream:new", LuaCountText::N2),
    METHOD(writeByte, 1),
    METHOD(readByte, 0),
    METHOD(writeBool, 1),
    METHOD(readBool, 0),
    METHOD(writeShort, 1),
    METHOD(readShort, 0),
    METHOD(writeInt, 1),
    METHOD(readInt, 0),
    METHOD(writeLong64, 1),
    METHOD(readLong64, 0),
    METHOD(writeFloat, 1),
    METHOD(readFloat, 0),
    METHOD(writeDouble, 1),
    METHOD(readDouble, 0),
    METHOD(writeSize, 1),
    METHOD(readSize, 0),
    METHOD(writeString, 1),
    METHOD(readString, 0),
    METHOD(writeDate, 1),
    METHOD(readDate, 0),
    METHOD(writeException, 2),
    METHOD(readException, 2),
    METHOD(setUseBitMark, 1),
    // The hand-written ones do nothing on a wrong count.
    LuaFunction("writeWString", writeWString)
        .object("cobj", STREAM_BINDING(writeWString))
        .count(1, "CLuaNxeSerializestream:writeWString", LuaCountText::Silent),
    LuaFunction("readWString", readWString)
        .object("cobj", STREAM_BINDING(readWString))
        .count(0, "CLuaNxeSerializestream:readWString", LuaCountText::Silent),
    LuaFunction("readBin", readBin)
        .object("cobj", STREAM_BINDING(readBin))
        .count(1, "CLuaNxeSerializestream:readBin", LuaCountText::Silent),
};

} // namespace

// Needs the global module open and both type names declared, as registerModule does before calling
// it.
void RmiBinding::registerStream(lua_State* L) {
    tolua_cclass(L, kStream, kStream, "nxf.CSerializeStream", nullptr);
    tolua_beginmodule(L, kStream);
    gx::LuaBinding::registerInTable(L, -1, kStreamFunctions);
    tolua_endmodule(L);
    // The collector goes on the type's metatable, so that streams made with new are deleted; the
    // pop then restores the stack.
    luaL_getmetatable(L, kStream);
    gx::LuaBinding::setCollector(L, collect);
    lua_pop(L, 1);
    gx::scriptTypeByEngineType[typeid(CLuaNxeSerializestream).name()] = kStream;
    gx::scriptTypeByClassName[kStream] = kStream;
}
