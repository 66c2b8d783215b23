/*
 * Lets Lua call methods of registered native classes by class and method name. callStaticMethod
 * creates the class object, looks up the selector, turns the script's argument table into a
 * dictionary, runs the method and pushes its result back as a Lua value. Scripts get two results:
 * true and the value, or false and a negative code. Functions among the arguments travel as
 * integer ids, which getBridgeFunctionId keeps with their retain counts in two Lua registry
 * tables.
 */
#include "game/LuaObjcBridge.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include <lua.hpp>

#include "base/Log.h"
#include "base/SizeCaps.h"
#include "scripting/LuaBinding.h"

namespace {

// Result codes of a refused call.
constexpr int kBadArguments = -1;
constexpr int kClassNotFound = -2;
constexpr int kNoSelector = -3;
constexpr int kExceptionRaised = -4;
constexpr int kNoMethodSignature = -5;

const char* const kFunctionIds = "lua_bridge_function_id";
const char* const kFunctionRetains = "lua_bridge_function_id_retain";

// Process-wide, so ids are never reused, not even across soft restarts.
int s_lastFunctionId = 0;

using Value = host::PropertyListValue;

// Leaves the named table on the stack, creating it in the registry if it is absent; the extra copy
// is needed because lua_setfield pops the value it stores.
void pushRegistryTable(lua_State* L, const char* name) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, name);
    }
}

// The key's text, read from a copy so the traversal's own key keeps its type.
bool keyText(lua_State* L, int keyIndex, std::string& text) {
    // Only string and number keys pass; the entry of a boolean or table key is dropped. The
    // integer key 1 becomes "1", so it shares a slot with a string key "1" and the one walked last
    // stays.
    const int type = lua_type(L, keyIndex);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return false;
    lua_pushvalue(L, keyIndex);
    size_t length = 0;
    const char* chars = lua_tolstring(L, -1, &length);
    text.assign(chars, length);
    lua_pop(L, 1);
    return true;
}

// One argument table's conversion. A table met again on its own way down is left out, so a
// cycle cannot recurse without end, and so is one nested deeper than kMaxNesting, so nesting
// cannot run the native stack out. Tables that share tables stand for more entries than they
// hold (the same table twice, nested 64 deep, for 2^64): past SizeCaps::kTableValues entries
// the arguments are refused.
struct TableRead {
    static constexpr std::size_t kMaxNesting = 64;
    std::vector<const void*> path;
    std::size_t entries = 0;
    bool full = false;
};

// Functions become ids at the top level only; nested tables leave them out.
Value tableToDictionary(lua_State* L, int index, bool topLevel, TableRead& read) {
    // The pushes below would shift a relative index: with five values on the stack, -1 becomes 5
    // and stays on the table.
    if (index < 0)
        index = lua_gettop(L) + 1 + index;
    read.path.push_back(lua_topointer(L, index));
    Value::Dictionary entries;
    lua_pushnil(L);
    while (!read.full && lua_next(L, index) != 0) {
        std::string key;
        // The count runs across all nested tables through the shared read, and skipped entries
        // count too.
        if (++read.entries > gx::SizeCaps::kTableValues)
            read.full = true;
        else if (keyText(L, -2, key)) {
            switch (lua_type(L, -1)) {
            case LUA_TBOOLEAN:
                entries[key] = Value(lua_toboolean(L, -1) != 0);
                break;
            case LUA_TNUMBER:
                entries[key] = Value(static_cast<float>(lua_tonumber(L, -1)));
                break;
            case LUA_TSTRING: {
                size_t length = 0;
                const char* chars = lua_tolstring(L, -1, &length);
                entries[key] = Value(std::string(chars, length));
                break;
            }
            case LUA_TTABLE:
                // The top table already counts as one on the path, so 64 levels may lie below it.
                if (read.path.size() <= TableRead::kMaxNesting &&
                    std::find(read.path.begin(), read.path.end(), lua_topointer(L, -1)) == read.path.end() &&
                    lua_checkstack(L, 4))
                    entries[key] = tableToDictionary(L, -1, false, read);
                break;
            case LUA_TFUNCTION:
                if (topLevel)
                    entries[key] = Value(getBridgeFunctionId(L, -1));
                break;
            default:
                break;
            }
        }
        // Drops the value and leaves the key, which lua_next needs to find the following entry.
        lua_pop(L, 1);
    }
    // Refused part way through: the walk's key and value are still on the stack.
    if (read.full)
        lua_settop(L, index);
    // Off the path again, so a sibling entry holding the same table is converted too.
    read.path.pop_back();
    return Value(std::move(entries));
}

std::string describe(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Array: {
        std::string text = "(";
        for (size_t i = 0; i < value.array().size(); ++i)
            text += (i > 0 ? ", " : "") + describe(value.array()[i]);
        return text + ")";
    }
    case Value::Kind::Data:
        return "<" + std::to_string(value.data().size()) + " bytes>";
    default:
        return value.toText();
    }
}

// Pushes exactly one value, recursing through dictionaries. Arrays and data arrive in Lua as the
// text from describe, not as tables; a null inside a dictionary leaves its key absent, since
// storing nil in a Lua table stores nothing.
void pushObject(lua_State* L, const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
        lua_pushnil(L);
        break;
    case Value::Kind::Boolean:
        lua_pushboolean(L, value.toBool());
        break;
    case Value::Kind::Integer:
        lua_pushinteger(L, static_cast<lua_Integer>(value.toInt64()));
        break;
    case Value::Kind::Float:
    case Value::Kind::Double:
        lua_pushnumber(L, value.toDouble());
        break;
    case Value::Kind::String:
        lua_pushlstring(L, value.string().data(), value.string().size());
        break;
    case Value::Kind::Dictionary:
        lua_newtable(L);
        for (const auto& entry : value.dictionary()) {
            lua_pushlstring(L, entry.first.data(), entry.first.size());
            pushObject(L, entry.second);
            lua_rawset(L, -3);
        }
        break;
    default: {
        const std::string text = describe(value);
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    }
}

int refuse(lua_State* L, int code) {
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

int callStaticMethod(lua_State* L) {
    // The third argument must be passed even when there is nothing to send: two arguments give
    // false and -1, while nil, or any other non-table, calls the method without arguments.
    if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2))
        return refuse(L, kBadArguments);
    const std::string className = lua_tostring(L, 1);
    const std::string methodName = lua_tostring(L, 2);

    std::unique_ptr<LuaObjcBridgeClass> bridgeClass =
        host::ClassRegistry::shared().createAs<LuaObjcBridgeClass>(className);
    if (!bridgeClass)
        return refuse(L, kClassNotFound);
    const bool hasArguments = lua_istable(L, 3);
    if (methodName.empty())
        return refuse(L, kNoSelector);
    // The entry lives inside bridgeClass, so that object has to last until the return type is read
    // below. With a table, "open" is looked up as "open:"; without one, as "open".
    const LuaObjcBridgeClass::MethodEntry* method =
        bridgeClass->methodForSelector(hasArguments ? methodName + ":" : methodName);
    if (method == nullptr)
        return refuse(L, kNoMethodSignature);

    Value result;
    // Exceptions end here as a result code, since they must not travel up through Lua's own C
    // frames.
    try {
        if (hasArguments) {
            TableRead read;
            const Value arguments = tableToDictionary(L, 3, true, read);
            if (read.full) {
                gx::log(
                    "LuaObjcBridge.callStaticMethod: the arguments stand for more than %u entries, through "
                    "tables held more than once",
                    gx::SizeCaps::kTableValues);
                return refuse(L, kBadArguments);
            }
            result = method->body(&arguments);
        } else {
            result = method->body(nullptr);
        }
    } catch (const std::exception& exception) {
        gx::log("EXCEPTION THROW: %s", exception.what());
        return refuse(L, kExceptionRaised);
    } catch (...) {
        gx::log("EXCEPTION THROW: %s", "unknown exception");
        return refuse(L, kExceptionRaised);
    }

    // Exactly one value follows the true in each case, which keeps the result count at two; a 'v'
    // method gives true and nil.
    lua_pushboolean(L, 1);
    switch (method->returnType) {
    case 'v':
        lua_pushnil(L);
        break;
    case '@':
        pushObject(L, result);
        break;
    case 'B':
        lua_pushboolean(L, result.toBool());
        break;
    case 'i':
        lua_pushinteger(L, static_cast<lua_Integer>(static_cast<int>(result.toInt64())));
        break;
    case 'f':
        lua_pushnumber(L, result.toFloat());
        break;
    default: {
        // The method has already run by now; the script still gets true, with nil for the value.
        const char type[2] = {method->returnType, '\0'};
        gx::log("not support return type = %s", type);
        lua_pushnil(L);
        break;
    }
    }
    return 2;
}

const gx::LuaFunction kBridgeFunctions[] = {
    {"callStaticMethod", callStaticMethod},
};

} // namespace

void LuaObjcBridgeClass::addMethod(const std::string& selector, char returnType, Method body) {
    // Adding a selector a second time replaces its earlier entry.
    _methods[selector] = MethodEntry{returnType, std::move(body)};
}

const LuaObjcBridgeClass::MethodEntry*
LuaObjcBridgeClass::methodForSelector(const std::string& selector) const {
    auto it = _methods.find(selector);
    return it != _methods.end() ? &it->second : nullptr;
}

void registerLuaObjcBridge(lua_State* L) {
    lua_newtable(L);
    gx::LuaBinding::registerInTable(L, lua_gettop(L), kBridgeFunctions);
    lua_setglobal(L, "LuaObjcBridge");
}

int getBridgeFunctionId(lua_State* L, int index, int* retainCount) {
    const int top = lua_gettop(L);
    if (index < 0)
        index = top + 1 + index;
    pushRegistryTable(L, kFunctionIds);
    pushRegistryTable(L, kFunctionRetains);
    const int ids = top + 1;
    const int retains = top + 2;

    lua_pushvalue(L, index);
    lua_rawget(L, ids);
    int id = 0;
    if (lua_isnumber(L, -1)) {
        id = static_cast<int>(lua_tointeger(L, -1));
    } else {
        // Ids start at 1. A first function gets id 1 with count 1, passing it again gives id 1
        // with count 2, and the next new function gets id 2.
        id = ++s_lastFunctionId;
        lua_pushvalue(L, index);
        lua_pushinteger(L, id);
        lua_rawset(L, ids);
    }
    lua_pop(L, 1);

    lua_rawgeti(L, retains, id);
    const int count = (lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, count);
    lua_rawseti(L, retains, id);
    if (retainCount != nullptr)
        *retainCount = count;

    // Drops both registry tables, so callers such as tableToDictionary keep their own stack
    // positions in the middle of a walk.
    lua_settop(L, top);
    return id;
}
