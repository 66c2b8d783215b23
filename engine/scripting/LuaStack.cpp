/*
 * Owns one Lua state and runs script code in it. Starting a stack opens the Lua libraries,
 * registers the generated bindings and then the hand-written ones over them, and puts the engine's
 * loader into the search of "require". Chunks from strings or files are compiled to a function on
 * the Lua stack. Values for a call are pushed first, and the execute methods put the function and
 * a message handler below them and go through callProtected, which counts nesting and reports
 * failures. The callers then restore the stack, so index arithmetic relative to its top runs
 * through the whole code. The error count is shared by the process, while the call depth and the
 * chunk key belong to one stack.
 */
#include "scripting/LuaStack.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <lua.hpp>
#include <tolua++.h>

#include "io/MissingFile.h"
#include "base/Array.h"
#include "base/Bool.h"
#include "base/Data.h"
#include "base/Double.h"
#include "base/Log.h"
#include "base/String.h"
#include "io/FileUtils.h"
#include "io/XXTEA.h"
#include "scripting/LuaActionAdditionBindings.h"
#include "scripting/LuaActionBindings.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaConsoleBinding.h"
#include "scripting/LuaEngineAdditionBindings.h"
#include "scripting/LuaDrawingBindings.h"
#include "scripting/LuaEventListenerBindings.h"
#include "scripting/LuaFileBindings.h"
#include "scripting/LuaGLNodeBindings.h"
#include "scripting/LuaLayerHandlers.h"
#include "scripting/LuaLabelBindings.h"
#include "scripting/LuaMethodLookup.h"
#include "scripting/LuaTMXBindings.h"
#include "scripting/Lua3DBindings.h"
#include "scripting/LuaCycleSetterBindings.h"
#include "scripting/LuaMenuBindings.h"
#include "scripting/LuaRefBindings.h"
#include "scripting/LuaRenderTextureBindings.h"
#include "scripting/LuaParticleBindings.h"
#include "scripting/LuaShaderBindings.h"
#include "scripting/LuaSpriteBindings.h"
#include "scripting/LuaSchedulerBindings.h"
#include "scripting/LuaTextureCacheBindings.h"
#include "scripting/LuaToluaBindings.h"
#include "scripting/LuaUtilityBindings.h"
#include "scripting/LuaNodeHandlers.h"
#include "scripting/LuaLoader.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptTypeMaps.h"
#include "scripting/generated/GxBindings.h"

namespace {

// Looked up as a global again at each call by insertTraceback, so a script can define or replace
// the handler at run time and the next call uses it.
const char* const kTraceback = "__G__TRACKBACK__";

// Script errors seen by every stack of the process (a soft restart makes a new one).
int s_scriptErrors = 0;

// The message handler of a call made while "__G__TRACKBACK__" is no function: the message
// with the traceback of the frames it was raised in, for the log.
int traceScriptError(lua_State* L) {
    // Null here means the error value is neither a string nor a number, for example a table given
    // to error(). Such a value is shown through its "__tostring" metamethod if that gives text,
    // otherwise by its type name.
    const char* message = lua_tostring(L, 1);
    if (message == nullptr) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
            message = lua_tostring(L, -1);
        else
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    std::string text = message;
    text += "\nstack traceback:";
    // The frames the error was raised in, from the one that raised it out; a deep recursion
    // shows its first and last frames only.
    constexpr int kFirstFrames = 12;
    constexpr int kLastFrames = 10;
    lua_Debug frame;
    int frames = 0;
    // Level 0 is this handler itself, so counting and printing both start at level 1.
    while (lua_getstack(L, frames + 1, &frame) != 0)
        ++frames;
    for (int level = 1; level <= frames; ++level) {
        // With 30 frames, levels 1 to 12 are printed, level 13 becomes "...", and level is set to
        // 20 so that the loop's increment goes on at 21 and prints the last ten. With 22 frames or
        // fewer nothing is left out.
        if (level == kFirstFrames + 1 && frames > kFirstFrames + kLastFrames) {
            text += "\n\t...";
            level = frames - kLastFrames;
            continue;
        }
        if (lua_getstack(L, level, &frame) == 0 || lua_getinfo(L, "Snl", &frame) == 0)
            break;
        text += "\n\t";
        text += frame.short_src;
        // Lua gives -1 as the current line of a C function, and then no line number is written.
        if (frame.currentline > 0)
            text += ":" + std::to_string(frame.currentline);
        text += ": in ";
        // An empty namewhat means Lua found no name for the function and frame.name is null, so
        // this test has to come before the name is appended.
        if (frame.namewhat != nullptr && frame.namewhat[0] != '\0')
            text += std::string("function '") + frame.name + "'";
        else if (frame.what != nullptr && frame.what[0] == 'm')
            text += "main chunk";
        else if (frame.what != nullptr && frame.what[0] == 'C')
            text += "?";
        else
            text +=
                std::string("function <") + frame.short_src + ":" + std::to_string(frame.linedefined) + ">";
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Script -> engine -> script calls nest no deeper: every level takes native stack, and a
// handler that sets off its own event would recurse until the stack overflows.
constexpr int kMaxCallDepth = 200;

// Runs in place of a script function called past the deepest nesting, so that the refusal
// takes the way of any script error: the message handler, then a failed call.
int refuseDeepCall(lua_State* L) {
    // luaL_error does not return: it jumps to the enclosing protected call. The return only gives
    // the function its int form. The arguments of the refused call lie unused on the stack.
    return luaL_error(L,
                      "script calls nested deeper than %d (a handler that sets off its own event?): the call "
                      "is refused",
                      kMaxCallDepth);
}

// The text of each argument joined by one space: strings and numbers as they are,
// anything else by its type name.
std::string joinArguments(lua_State* L) {
    std::string text;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += ' ';
        const int type = lua_type(L, i);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            size_t length = 0;
            // Convert a copy so the argument itself keeps its type.
            lua_pushvalue(L, i);
            const char* s = lua_tolstring(L, -1, &length);
            text.append(s, length);
            lua_pop(L, 1);
        } else {
            text += lua_typename(L, type);
        }
    }
    return text;
}

int lua_log(lua_State* L) {
    gx::log("[lua-log] %s", joinArguments(L).c_str());
    return 0;
}

int lua_logE(lua_State* L) {
    gx::logToSystem("[lua-logE] %s", joinArguments(L).c_str());
    return 0;
}

int lua_release_print(lua_State* L) {
    // Counted before "tostring" is pushed, so that the function, which stays above the arguments
    // during the loop, is not printed as one of them.
    const int count = lua_gettop(L);
    std::string text;
    // Taken from the globals, as the standard print does, so a "tostring" replaced by a script
    // also shapes this output. Each round calls a copy of it and pops the one result.
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        if (s == nullptr)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            text += '\t';
        text.append(s, length);
        lua_pop(L, 1);
    }
    gx::log("[LUA-print] %s", text.c_str());
    return 0;
}

const gx::LuaFunction kLogGlobals[] = {
    {"LuaLog", lua_log},
    {"LuaLogE", lua_logE},
    {"release_print", lua_release_print},
};

// Detects the UTF-8 byte order mark, which luaLoadBuffer cuts off before parsing. The size is
// tested first, so a chunk shorter than three bytes is not read past its end.
bool startsWithBom(const char* chunk, int size) {
    return size >= 3 && static_cast<unsigned char>(chunk[0]) == 0xEF &&
           static_cast<unsigned char>(chunk[1]) == 0xBB && static_cast<unsigned char>(chunk[2]) == 0xBF;
}

// Integer of a call's one result: numbers and numeric strings by their integer part,
// booleans as 1 or 0, anything else 0.
int resultAsInt(lua_State* L) {
    // lua_isnumber also accepts numeric strings, so "12" gives 12; true gives 1, and nil or a
    // table gives 0. The value stays on the stack for the caller to pop.
    if (lua_isnumber(L, -1))
        return static_cast<int>(lua_tointeger(L, -1));
    if (lua_isboolean(L, -1))
        return lua_toboolean(L, -1) ? 1 : 0;
    return 0;
}

// The copy comes from malloc because cleanupXXTEAKeyAndSign releases it with free. No terminating
// zero is added, so the length has to be kept beside the pointer. Null comes back when memory runs
// out.
char* copyBytes(const char* bytes, int length) {
    char* copy = static_cast<char*>(malloc(length));
    if (copy != nullptr)
        memcpy(copy, bytes, length);
    return copy;
}

} // namespace

namespace gx {

// Returns null only when the allocation fails. The stack comes back autoreleased, so a caller that
// wants to keep it has to retain it.
LuaStack* LuaStack::create() {
    LuaStack* stack = new (std::nothrow) LuaStack();
    if (stack == nullptr)
        return nullptr;
    stack->init();
    stack->autorelease();
    return stack;
}

LuaStack::~LuaStack() {
    cleanupXXTEAKeyAndSign();
    if (_luaState != nullptr) {
        // Needs the state still open, so it has to run before lua_close. The state is null if init
        // never ran.
        ScriptRefMaps::releaseScriptRetains(_luaState);
        lua_close(_luaState);
    }
}

bool LuaStack::init() {
    _luaState = luaL_newstate();
    luaL_openlibs(_luaState);
    ScriptRefMaps::open(_luaState);
    LuaBinding::registerGlobals(_luaState, kLogGlobals);
    // A file a script's call asks for and the engine cannot find names the script's line.
    MissingFile::setPlaceProvider(&LuaBinding::callPlace);
    // Emptied before the registrations below, so that they start without entries left from
    // earlier.
    scriptTypeByEngineType.clear();
    // Sets up the registry tables that tolua classes are kept in, so it has to come before the
    // generated classes are registered.
    tolua_open(_luaState);
    register_all_gx(_luaState);
    LuaGLNodeBindings::registerGLNodeAndGLBindings(_luaState);
    // The hand-written functions go over the generated ones, class by class.
    LuaNodeHandlers::registerFunctions(_luaState);
    LuaLayerHandlers::registerFunctions(_luaState);
#ifdef VOSTEL_DEBUG_CONSOLE
    LuaConsoleBinding::registerFunctions(_luaState);
#endif
    LuaActionBindings::registerFunctions(_luaState);
    LuaMenuBindings::registerFunctions(_luaState);
    LuaLabelBindings::registerFunctions(_luaState);
    LuaSpriteBindings::registerFunctions(_luaState);
    LuaParticleBindings::registerFunctions(_luaState);
    LuaDrawingBindings::registerFunctions(_luaState);
    LuaShaderBindings::registerFunctions(_luaState);
    LuaRenderTextureBindings::registerFunctions(_luaState);
    LuaSchedulerBindings::registerFunctions(_luaState);
    LuaFileBindings::registerFunctions(_luaState);
    LuaEventListenerBindings::registerFunctions(_luaState);
    LuaActionAdditionBindings::registerFunctions(_luaState);
    LuaEngineAdditionBindings::registerFunctions(_luaState);
    LuaTextureCacheBindings::registerFunctions(_luaState);
    LuaTMXBindings::registerFunctions(_luaState);
    Lua3DBindings::registerFunctions(_luaState);
    LuaUtilityBindings::registerUtilsBindings(_luaState);
    LuaUtilityBindings::registerMat4Bindings(_luaState);
    LuaRefBindings::registerFunctions(_luaState);
    LuaToluaBindings::registerFunctions(_luaState);
    LuaGLNodeBindings::registerGLNodeDrawHandlerBindings(_luaState);
    LuaCycleSetterBindings::registerFunctions(_luaState);
    ScriptHandlerMgr::registerScriptTable(_luaState);
    LuaMethodLookup::install(_luaState);

    addLuaLoader(loader_gx);
    return true;
}

// Appends a pattern to package.path: "./?.lua" with the path "src" becomes "./?.lua;src/?.lua".
// "require" tries the patterns from left to right, so directories added earlier win.
void LuaStack::addSearchPath(const char* path) {
    lua_getglobal(_luaState, "package");
    lua_getfield(_luaState, -1, "path");
    const char* current = lua_tostring(_luaState, -1);
    std::string updated = std::string(current != nullptr ? current : "") + ";" + path + "/?.lua";
    lua_pushstring(_luaState, updated.c_str());
    lua_setfield(_luaState, -3, "path");
    lua_pop(_luaState, 2);
}

// Inserts the function as the second entry of package.loaders. The first is Lua's own preload
// loader, so modules in package.preload still come first, and the new loader is asked before Lua's
// file loaders. A later call puts its loader in front of the earlier one.
void LuaStack::addLuaLoader(lua_CFunction func) {
    if (func == nullptr)
        return;
    lua_getglobal(_luaState, "package");
    lua_getfield(_luaState, -1, "loaders");
    const int length = static_cast<int>(lua_objlen(_luaState, -1));
    // Moves from the end downwards so that no entry is overwritten before it is copied: with four
    // loaders, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (int i = length; i >= 2; --i) {
        lua_rawgeti(_luaState, -1, i);
        lua_rawseti(_luaState, -2, i + 1);
    }
    LuaBinding::push(_luaState, func, "loader");
    lua_rawseti(_luaState, -2, 2);
    lua_pop(_luaState, 2);
}

// Forgets the module in package.loaded, because "require" would otherwise return the stored value
// without running the file again. The chunk run here has no return statement, so 0 comes back
// whether the module ran or failed; 1 means the name was null or empty.
int LuaStack::reload(const char* moduleFileName) {
    if (moduleFileName == nullptr || moduleFileName[0] == '\0')
        return 1;
    lua_getglobal(_luaState, "package");
    lua_getfield(_luaState, -1, "loaded");
    lua_getfield(_luaState, -1, moduleFileName);
    if (!lua_isnil(_luaState, -1)) {
        lua_pushnil(_luaState);
        lua_setfield(_luaState, -3, moduleFileName);
    }
    lua_pop(_luaState, 3);
    const std::string code = std::string("require '") + moduleFileName + "'";
    return executeString(code.c_str());
}

int LuaStack::removeScriptObjectByObject(Ref* object) {
    return ScriptRefMaps::removeObject(_luaState, object->_luaID);
}

void LuaStack::removeScriptHandler(int handler) {
    ScriptRefMaps::releaseFunction(_luaState, handler);
}

// Looks up the function behind an existing handler and references it once more, returning the new
// id, or -1 when the handler has no function.
int LuaStack::reallocateScriptHandler(int handler) {
    ScriptRefMaps::pushFunction(_luaState, handler);
    if (!lua_isfunction(_luaState, -1))
        return -1;
    return ScriptRefMaps::referenceFunction(_luaState, lua_gettop(_luaState));
}

// Returns the chunk's result as an integer. A null text, a chunk that does not compile and an
// error while running also give 0, so the return value alone does not tell failure from a script
// returning 0. The latter two failures raise scriptErrorCount.
int LuaStack::executeString(const char* codes) {
    if (codes == nullptr)
        return 0;
    if (luaL_loadstring(_luaState, codes) != 0) {
        // Dropped, as a chunk that does not load is, once the log has its message.
        reportLoadFailure("a chunk");
        lua_pop(_luaState, 1);
        return 0;
    }
    return executeFunction(0);
}

// Accepts a name with or without a suffix and prefers bytecode: "main.lua" runs "main.luac" if
// that exists, then "main.lua", and otherwise the bare name is tried. A file without data gives 0
// and does not count as a script error.
int LuaStack::executeScriptFile(const char* filename) {
    static const std::string kBytecodeSuffix = ".luac";
    static const std::string kSourceSuffix = ".lua";
    std::string base = filename;
    // The last ".luac" is cut off together with whatever follows it, while ".lua" counts only at
    // the very end of the name.
    const size_t bytecodePos = base.rfind(kBytecodeSuffix);
    if (bytecodePos != std::string::npos) {
        base = base.substr(0, bytecodePos);
    } else if (base.size() >= kSourceSuffix.size() &&
               base.compare(base.size() - kSourceSuffix.size(), kSourceSuffix.size(), kSourceSuffix) == 0) {
        base.resize(base.size() - kSourceSuffix.size());
    }

    FileUtils* files = FileUtils::getInstance();
    std::string name = base;
    if (files->isFileExist(base + kBytecodeSuffix))
        name = base + kBytecodeSuffix;
    else if (files->isFileExist(base + kSourceSuffix))
        name = base + kSourceSuffix;

    // The full path also serves as the chunk name, which Lua uses in load errors and tracebacks.
    const std::string fullPath = files->fullPathForFilename(name);
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull())
        return 0;
    if (luaLoadBuffer(_luaState, reinterpret_cast<const char*>(data.getBytes()),
                      static_cast<int>(data.getSize()), fullPath.c_str()) != 0) {
        reportLoadFailure(fullPath.c_str());
        return 0;
    }
    return executeFunction(0);
}

// A global that is missing or not a function is no error: the call does nothing and gives 0, and
// the error count stays as it is.
int LuaStack::executeGlobalFunction(const char* functionName) {
    lua_getglobal(_luaState, functionName);
    if (!lua_isfunction(_luaState, -1)) {
        lua_pop(_luaState, 1);
        return 0;
    }
    return executeFunction(0);
}

void LuaStack::clean() {
    lua_settop(_luaState, 0);
}

void LuaStack::pushInt(int intValue) {
    lua_pushinteger(_luaState, intValue);
}

void LuaStack::pushFloat(float floatValue) {
    lua_pushnumber(_luaState, floatValue);
}

// Passed as a lua_Number, which is a double by default, so integers are exact only up to 2^53:
// 9007199254740993 arrives as 9007199254740992.
void LuaStack::pushLong(long long longValue) {
    lua_pushnumber(_luaState, static_cast<lua_Number>(longValue));
}

void LuaStack::pushBoolean(bool boolValue) {
    lua_pushboolean(_luaState, boolValue ? 1 : 0);
}

void LuaStack::pushString(const char* stringValue) {
    lua_pushstring(_luaState, stringValue);
}

// The explicit length keeps zero bytes inside the string; the overload without a length stops at
// the first one.
void LuaStack::pushString(const char* stringValue, int length) {
    lua_pushlstring(_luaState, stringValue, static_cast<size_t>(length));
}

void LuaStack::pushNil() {
    lua_pushnil(_luaState);
}

// The object must not be null, as its ids are read here. _luaID is handed over by address, so the
// map can write the field that removeScriptObjectByObject reads later.
void LuaStack::pushObject(Ref* objectValue, const char* typeName) {
    ScriptRefMaps::pushObject(_luaState, static_cast<std::int64_t>(objectValue->_ID), &objectValue->_luaID,
                              objectValue, typeName);
}

// Converts recursively, since dictionaries and arrays call back here for their elements. Each call
// has to leave exactly one value on the stack, because the table builders address their table
// relative to the top.
void LuaStack::pushLuaValue(const ScriptValue& value) {
    switch (value.getKind()) {
    case ScriptValue::INT:
        pushInt(value.intValue());
        break;
    case ScriptValue::FLOAT:
        pushFloat(value.floatValue());
        break;
    case ScriptValue::BOOLEAN:
        pushBoolean(value.booleanValue());
        break;
    case ScriptValue::STRING:
        pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
        break;
    case ScriptValue::DICT:
        pushLuaValueDict(value.dictValue());
        break;
    case ScriptValue::ARRAY:
        pushLuaValueArray(value.arrayValue());
        break;
    case ScriptValue::OBJECT:
        pushObject(value.objectValue(), value.objectTypeName().c_str());
        break;
    }
}

void LuaStack::pushLuaValueDict(const ScriptValueDict& dict) {
    lua_newtable(_luaState);
    for (const auto& entry : dict) {
        lua_pushlstring(_luaState, entry.first.data(), entry.first.size());
        pushLuaValue(entry.second);
        lua_rawset(_luaState, -3);
    }
}

// Lua arrays start at 1, so the first element goes to index 1. lua_rawseti pops the value, which
// leaves the new table on top for the next round.
void LuaStack::pushLuaValueArray(const ScriptValueList& array) {
    lua_newtable(_luaState);
    int index = 1;
    for (const ScriptValue& value : array) {
        pushLuaValue(value);
        lua_rawseti(_luaState, -2, index++);
    }
}

// On true the function lies on top; on false the stack is as it was before, so callers need no
// cleanup of their own.
bool LuaStack::pushFunctionByHandler(int handler) {
    ScriptRefMaps::pushFunction(_luaState, handler);
    if (!lua_isfunction(_luaState, -1)) {
        lua_pop(_luaState, 1);
        return false;
    }
    return true;
}

// Puts the message handler below the function to be called, moving function and arguments up by
// one. With the function at 3 and arguments at 4 and 5, the handler takes 3 and the rest moves to
// 4, 5 and 6. funcIndex must be absolute: it is returned as the handler's place and has to stay
// valid while the stack grows.
int LuaStack::insertTraceback(int funcIndex) {
    lua_getglobal(_luaState, kTraceback);
    if (!lua_isfunction(_luaState, -1)) {
        lua_pop(_luaState, 1);
        lua_pushcfunction(_luaState, traceScriptError);
    }
    lua_insert(_luaState, funcIndex);
    return funcIndex;
}

// Reads the error value on top and the handler at its index, and leaves both for the caller to
// pop. lua_tocfunction gives null for a function written in Lua, which is how a script's own
// handler is told apart from traceScriptError.
void LuaStack::reportError(int status, int traceback) {
    ++s_scriptErrors;
    // "__G__TRACKBACK__" alone reports what it was given; what it never saw (a failure of the
    // handler itself, memory running out) and what no handler took is written here.
    const bool ownHandler = lua_tocfunction(_luaState, traceback) == traceScriptError;
    if (!ownHandler && status == LUA_ERRRUN)
        return;
    const char* text = lua_tostring(_luaState, -1);
    if (ownHandler || text == nullptr)
        log("script error: %s", text != nullptr ? text : "(no message)");
    else
        log("script error: __G__TRACKBACK__ could not report an error: %s", text);
}

void LuaStack::reportLoadFailure(const char* chunkName) {
    ++s_scriptErrors;
    const char* text = lua_tostring(_luaState, -1);
    log("script error: %s does not load: %s", chunkName, text != nullptr ? text : "(no message)");
}

int LuaStack::scriptErrorCount() {
    return s_scriptErrors;
}

// Expects the function below its numArgs arguments, removes all of them and returns the one result
// as an integer. With five values and two arguments the function is at 3; the handler moves in
// there, the result lands at 4, and popping two leaves the two values that lay below.
int LuaStack::executeFunction(int numArgs) {
    const int functionIndex = -(numArgs + 1);
    const int top = lua_gettop(_luaState);
    if (numArgs < 0 || numArgs >= top || !lua_isfunction(_luaState, functionIndex)) {
        // Never pop below the bottom of the stack for a count larger than what lies there.
        lua_settop(_luaState, numArgs >= 0 && numArgs < top ? top - numArgs - 1 : 0);
        return 0;
    }
    const int absoluteIndex = top + functionIndex + 1;
    const int traceback = insertTraceback(absoluteIndex);

    const int error = callProtected(numArgs, 1, traceback);

    // The result or the error, and the message handler below it.
    const int result = error != 0 ? 0 : resultAsInt(_luaState);
    // One result is asked for, so success and failure both leave two values here and the same pop
    // fits both.
    lua_pop(_luaState, 2);
    return result;
}

// Works like executeFunction but leaves the results for the caller. On false, the function, its
// arguments and the error are gone from the stack.
bool LuaStack::callLeavingResults(int numArgs, int numResults) {
    const int top = lua_gettop(_luaState);
    if (numArgs < 0 || numArgs >= top || !lua_isfunction(_luaState, -(numArgs + 1))) {
        lua_settop(_luaState, numArgs >= 0 && numArgs < top ? top - numArgs - 1 : 0);
        return false;
    }
    const int traceback = insertTraceback(top - numArgs);
    if (callProtected(numArgs, numResults, traceback) != 0) {
        lua_pop(_luaState, 2);
        return false;
    }
    // Taking the handler out from under the results moves them down, so the first one lies where
    // the function was.
    lua_remove(_luaState, traceback);
    return true;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
    int result = 0;
    if (pushFunctionByHandler(handler)) {
        // The arguments were pushed before the function, but Lua wants the function below them: a,
        // b, f becomes f, a, b.
        if (numArgs > 0)
            lua_insert(_luaState, -(numArgs + 1));
        result = executeFunction(numArgs);
    }
    // Empties the whole current stack frame, not just this call's values. That also drops the
    // arguments when the handler has no function, and a caller must not count on values it left
    // below.
    lua_settop(_luaState, 0);
    return result;
}

// Returns 1 when results were collected, and also when the handler has no function. A failed call,
// too few values on the stack or a numResults of zero or less gives 0 and adds nothing to the
// array.
int LuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray) {
    if (!pushFunctionByHandler(handler))
        return 1;
    const int top = lua_gettop(_luaState);
    if (numArgs < 0 || numArgs >= top) {
        lua_pop(_luaState, 1); // fewer values than arguments: call nothing
        return 0;
    }
    // The stack ends where it stood below the arguments: the call consumes them.
    const int base = top - numArgs - 1;
    lua_insert(_luaState, base + 1);
    const int traceback = insertTraceback(base + 1);

    const int error = callProtected(numArgs, numResults, traceback);

    if (error != 0 || numResults <= 0) {
        lua_settop(_luaState, base);
        return 0;
    }
    // Reads from the top down, so the array receives the results in reverse: a function returning
    // 1, 2, 3 adds 3, 2, 1.
    for (int i = 0; i < numResults; ++i) {
        Ref* object = nullptr;
        tolua_Error typeError;
        switch (lua_type(_luaState, -1)) {
        case LUA_TBOOLEAN:
            object = __Bool::create(lua_toboolean(_luaState, -1) != 0);
            break;
        case LUA_TNUMBER:
            object = __Double::create(lua_tonumber(_luaState, -1));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(_luaState, -1, &length);
            object = __String::create(std::string(text, length));
            break;
        }
        default: {
            // Only reference-counted engine objects can be held. The type check may leave
            // values behind for a userdata of no script class, so it gets an absolute index.
            const int result = lua_gettop(_luaState);
            if (!luaval_to_object(_luaState, result, "gx.Ref", &object, &typeError))
                object = nullptr;
            lua_settop(_luaState, result);
            break;
        }
        }
        // A result that gave no object is left out, so the array can grow by fewer than numResults
        // entries.
        if (object)
            resultArray.addObject(object);
        lua_pop(_luaState, 1);
    }
    lua_settop(_luaState, base);
    return 1;
}

// Passes the results to func while they are still on the stack. A handler without a function
// counts as success and gives true without calling func; false means the call failed.
bool LuaStack::executeFunction(int handler, int numArgs, int numResults,
                               const std::function<void(lua_State*, int)>& func) {
    if (!pushFunctionByHandler(handler))
        return true;
    if (numArgs > 0)
        lua_insert(_luaState, -(numArgs + 1));
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_luaState, functionIndex)) {
        lua_pop(_luaState, numArgs + 1);
        return false;
    }
    const int absoluteIndex = lua_gettop(_luaState) + functionIndex + 1;
    const int traceback = insertTraceback(absoluteIndex);

    const int error = callProtected(numArgs, numResults, traceback);

    if (error != 0) {
        lua_pop(_luaState, 2);
        return false;
    }
    // func has to pop all numResults values itself, because the pop after this branch removes a
    // single value, which is meant to be the message handler.
    if (numResults >= 1 && func)
        func(_luaState, numResults);
    else if (numResults > 0)
        lua_pop(_luaState, numResults); // nobody reads them: drop them so the handler pops cleanly
    lua_pop(_luaState, 1);
    return true;
}

// Expects the handler at traceback with the function and arguments above it, and leaves the
// handler with either the results or one error value on top. The callers do the popping, after
// reportError has read both.
int LuaStack::callProtected(int numArgs, int numResults, int traceback) {
    if (_callDepth >= kMaxCallDepth) {
        LuaBinding::push(_luaState, refuseDeepCall, "nesting");
        // The refusal now lies on top, so the function has moved to numArgs + 2 from the top. With
        // two arguments, h, f, a, b, r becomes h, r, a, b, and the call below runs the refusal in
        // its place.
        lua_replace(_luaState, -(numArgs + 2));
    }
    ++_callDepth;
    // lua_pcall returns here after a script error too, so the depth goes down again on success and
    // failure alike.
    const int error = lua_pcall(_luaState, numArgs, numResults, traceback);
    --_callDepth;
    if (error != 0)
        reportError(error, traceback);
    return error;
}

// Turns an engine assertion into a script error, but only inside a call made by callProtected.
// Outside one, lua_error would find no protected call and Lua would end the process, so false
// leaves the assertion to the caller.
bool LuaStack::handleAssert(const char* msg) {
    if (_callDepth == 0)
        return false;
    lua_pushfstring(_luaState, "ASSERT FAILED ON LUA EXECUTE: %s", msg != nullptr ? msg : "unknown");
    // Jumps to the enclosing lua_pcall and does not come back, so the return after it is not
    // reached.
    lua_error(_luaState);
    return true;
}

// The old key goes first, so a call with a null or empty key or sign switches deciphering off.
// Both buffers are copied, and the caller's may be freed afterwards. The cipher is switched on
// only once both copies exist.
void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) {
    cleanupXXTEAKeyAndSign();
    if (key != nullptr && keyLen > 0 && sign != nullptr && signLen > 0) {
        _chunkKey = copyBytes(key, keyLen);
        _chunkSign = copyBytes(sign, signLen);
        if (_chunkKey == nullptr || _chunkSign == nullptr) {
            cleanupXXTEAKeyAndSign();
            return;
        }
        _chunkKeyLength = keyLen;
        _chunkSignLength = signLen;
        _chunkCipherOn = true;
    }
}

// Can run repeatedly: free accepts null, and the pointers are cleared along with the lengths and
// the flag.
void LuaStack::cleanupXXTEAKeyAndSign() {
    free(_chunkKey);
    free(_chunkSign);
    _chunkKey = nullptr;
    _chunkSign = nullptr;
    _chunkKeyLength = 0;
    _chunkSignLength = 0;
    _chunkCipherOn = false;
}

// Compiles a chunk and leaves the function on top with status 0, or a message on top with an error
// status. A chunk is deciphered only if it begins with the sign: with a 4-byte sign, a 100-byte
// chunk has 96 bytes to decipher. Other chunks are loaded as they are, even while a key is set.
int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName) {
    if (_chunkCipherOn && chunkSize >= _chunkSignLength && memcmp(chunk, _chunkSign, _chunkSignLength) == 0) {
        uint32_t plainLength = 0;
        unsigned char* plain = xxtea_decrypt(reinterpret_cast<const unsigned char*>(chunk) + _chunkSignLength,
                                             static_cast<uint32_t>(chunkSize - _chunkSignLength),
                                             reinterpret_cast<const unsigned char*>(_chunkKey),
                                             static_cast<uint32_t>(_chunkKeyLength), &plainLength);
        // A body that does not decipher loads nothing.
        if (plain == nullptr) {
            // Pushes a message as luaL_loadbuffer does on failure, so reportLoadFailure finds its
            // text on top in this case as well.
            lua_pushfstring(L, "cannot decipher chunk %s", chunkName);
            return LUA_ERRSYNTAX;
        }
        // text may move past a byte order mark, while plain keeps the start of the block, which
        // free needs.
        const char* text = reinterpret_cast<const char*>(plain);
        int length = static_cast<int>(plainLength);
        if (startsWithBom(text, length)) {
            text += 3;
            length -= 3;
        }
        const int status = luaL_loadbuffer(L, text, length, chunkName);
        // Lua has finished reading the text once luaL_loadbuffer returns, so the buffer can go
        // whether or not the chunk compiled.
        free(plain);
        return status;
    }
    if (startsWithBom(chunk, chunkSize)) {
        chunk += 3;
        chunkSize -= 3;
    }
    return luaL_loadbuffer(L, chunk, chunkSize, chunkName);
}

} // namespace gx
