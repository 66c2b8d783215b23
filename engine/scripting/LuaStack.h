#pragma once

#include <functional>

#include "base/Ref.h"
#include "scripting/ScriptValue.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace gx {

class __Array;

// Owns the one script state of a game run; the only way native code reaches the scripts.
// Every call is protected, with the script global "__G__TRACKBACK__" as message handler when it
// is a function at the call; otherwise the stack writes each error to the log itself, as
// "script error: " with the message and the traceback of the frames it was raised in. A chunk
// that does not load is logged so too. The call answers 0 either way.
// Calls nest (script -> engine -> script) at most 200 deep: a call past that fails with a
// script error, as if the function had raised it.
class LuaStack : public Ref {
public:
    // Initialised and autoreleased; null when allocation fails.
    static LuaStack* create();
    ~LuaStack() override;

    bool init();
    lua_State* getLuaState() const { return _luaState; }

    // Appends "<path>/?.lua" to package.path.
    virtual void addSearchPath(const char* path);
    // Puts the loader at package.loaders[2], after the preload searcher.
    virtual void addLuaLoader(lua_CFunction func);
    // Forgets the loaded module and requires it again; 1 for a null or empty name.
    virtual int reload(const char* moduleFileName);

    virtual int removeScriptObjectByObject(Ref* object);
    virtual void removeScriptHandler(int handler);
    // The same function under a new id, left pushed on the stack; -1 when the id holds none.
    virtual int reallocateScriptHandler(int handler);

    virtual int executeString(const char* codes);
    // Prefers the ".luac" then the ".lua" form of the name; 0 on any failure.
    virtual int executeScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);

    // Empties the script stack.
    virtual void clean();
    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushLong(long long longValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushNil();
    // Pushes the engine object as a script object of the type.
    virtual void pushObject(Ref* objectValue, const char* typeName);
    virtual void pushLuaValue(const ScriptValue& value);
    // A new table with the entries under their keys.
    virtual void pushLuaValueDict(const ScriptValueDict& dict);
    // A new table with the entries at 1, 2, 3 ...
    virtual void pushLuaValueArray(const ScriptValueList& array);
    // True with the function on top; false with the stack unchanged.
    virtual bool pushFunctionByHandler(int handler);

    // Calls the function below its numArgs arguments; consumes both; the integer result.
    virtual int executeFunction(int numArgs);
    // Calls the handler with the arguments on top; always leaves the stack empty.
    virtual int executeFunctionByHandler(int handler, int numArgs);
    // Calls the handler with the arguments on top and appends its numResults results to the
    // array, the last one first: booleans, numbers and strings boxed, script objects as
    // their engine objects, anything else skipped. 0 when the call fails or wants no
    // result; 1 otherwise, also when the id holds no function (the arguments then stay).
    virtual int executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray);
    // Calls the function below its numArgs arguments and leaves its numResults results on the
    // stack; false, with the function and arguments gone, when it raised an error.
    bool callLeavingResults(int numArgs, int numResults);
    // Counts and logs the load error on top (a chunk that did not load), leaving it there.
    void reportLoadFailure(const char* chunkName);
    // Calls the handler and hands numResults results to the reader, which must pop them.
    virtual bool executeFunction(int handler, int numArgs, int numResults,
                                 const std::function<void(lua_State*, int)>& func);

    // False outside any script call; inside one raises a script error and does not return.
    virtual bool handleAssert(const char* msg);

    virtual void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    virtual void cleanupXXTEAKeyAndSign();

    // The script errors every stack of the process has seen, those "__G__TRACKBACK__" was
    // given and chunks that did not load included.
    static int scriptErrorCount();

    // Loads one chunk as a function on the stack; LuaJIT's load status (0 success).
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

protected:
    LuaStack() = default;

private:
    // Pushes the message handler below the function at funcIndex: "__G__TRACKBACK__" when it
    // is a function, else the stack's own, which adds the traceback for the log. Answers the
    // handler's index.
    int insertTraceback(int funcIndex);
    // Counts the error on top and writes it to the log unless "__G__TRACKBACK__" took it.
    void reportError(int status, int traceback);

    // lua_pcall of the function below the numArgs arguments on top, counted in the nesting
    // depth; past the deepest nesting a function that raises the refusal runs instead.
    int callProtected(int numArgs, int numResults, int traceback);

    lua_State* _luaState = nullptr;
    int _callDepth = 0;
    bool _chunkCipherOn = false;
    char* _chunkKey = nullptr;
    int _chunkKeyLength = 0;
    char* _chunkSign = nullptr;
    int _chunkSignLength = 0;
};

} // namespace gx
