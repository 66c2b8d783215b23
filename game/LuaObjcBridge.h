#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/app/ClassRegistry.h"
#include "host/storage/PropertyListValue.h"

struct lua_State;

// A class whose static methods scripts may call through "LuaObjcBridge.callStaticMethod".
// Only classes registered under their name in the host class registry as one of these are
// reachable, and only the methods they list.
class LuaObjcBridgeClass : public host::Object {
public:
    // Return types as the runtime spells them: 'v' none, '@' object, 'B' boolean, 'i' int,
    // 'f' float; any other is refused at the call with a log line.
    using Method = std::function<host::PropertyListValue(const host::PropertyListValue* arguments)>;
    struct MethodEntry {
        char returnType;
        Method body;
    };

    // A selector ending in ':' takes the argument dictionary; one without takes none.
    void addMethod(const std::string& selector, char returnType, Method body);
    const MethodEntry* methodForSelector(const std::string& selector) const;

private:
    std::map<std::string, MethodEntry> _methods;
};

// Sets the global "LuaObjcBridge" with its one function "callStaticMethod".
void registerLuaObjcBridge(lua_State* L);

// The id of the function at the index: the same function keeps its id, a new one takes the
// next id of the process; its retain count grows by one and is handed back when asked.
// The stack is left as it was.
int getBridgeFunctionId(lua_State* L, int index, int* retainCount = nullptr);
