/*
 * Runs a script file while the component is being built and later calls functions of the table it
 * returned. Loading stores that table in the registry under a fresh number and copies its fields
 * into the metatable of the component's script type. The update, enter and exit calls look their
 * function up by name in the stored table and pass the component as first argument. Without a
 * script engine, loading fails and these calls do nothing.
 */
#include "scripting/ComponentLua.h"

#include <new>

#include <lua.hpp>

#include "base/Data.h"
#include "io/FileUtils.h"
#include "scripting/LuaEngine.h"

namespace gx {

namespace {

const char* const kRegistryField = "component";
const char* const kScriptType = "gx.ComponentLua";

// Process-wide, so keys stay unique across soft restarts.
int s_componentIndex = 0;

// Null without an engine. storeTable and pushHandler use the result unchecked, because their
// callers have tested it.
LuaStack* currentStack() {
    LuaEngine* engine = LuaEngine::getInstance();
    return engine != nullptr ? engine->getLuaStack() : nullptr;
}

// Pushes registry["component"], made empty the first time this state needs it.
void pushComponentTable(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kRegistryField);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setfield pops the value it stores, so a copy is stored and the table itself stays on
        // top for the caller.
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kRegistryField);
    }
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap around for a text
    // shorter than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

ComponentLua* ComponentLua::create(const std::string& scriptFileName) {
    if (LuaStack* stack = currentStack()) {
        // Pushed and popped at once: this makes sure the registry table exists even if the script
        // then fails to load.
        pushComponentTable(stack->getLuaState());
        lua_pop(stack->getLuaState(), 1);
    }
    std::string name = scriptFileName;
    // A missing "a.lua" becomes "a.luac", and "a.luac" becomes "a.lua". The new name is not tested
    // here: if it is missing too, the component is still returned, with isLoaded false.
    if (!FileUtils::getInstance()->isFileExist(name)) {
        if (endsWith(name, ".lua"))
            name.replace(name.size() - 4, 4, ".luac");
        else if (name.size() >= 5)
            name.replace(name.size() - 5, 5, ".lua");
    }
    auto* component = new (std::nothrow) ComponentLua(name);
    if (component != nullptr)
        component->autorelease();
    return component;
}

ComponentLua::ComponentLua(const std::string& scriptFileName) : _scriptFile(scriptFileName) {
    // The script's top-level code runs inside the constructor, before create returns.
    _loaded = loadAndExecuteScript();
}

ComponentLua::~ComponentLua() {
    // With the engine gone its state went too, and the entry with it.
    if (!_loaded || !LuaEngine::hasInstance())
        return;
    LuaStack* stack = currentStack();
    if (stack == nullptr)
        return;
    lua_State* L = stack->getLuaState();
    pushComponentTable(L);
    // Storing nil removes the key, so the registry no longer keeps the script's table from being
    // collected.
    lua_pushnil(L);
    lua_setfield(L, -2, _registryKey.c_str());
    lua_pop(L, 1);
}

bool ComponentLua::loadAndExecuteScript() {
    LuaStack* stack = currentStack();
    if (stack == nullptr)
        return false;
    lua_State* L = stack->getLuaState();
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(_scriptFile);
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull())
        return false;

    // Every exit below goes back to this depth, whatever the load or the script left on the stack.
    const int top = lua_gettop(L);
    if (stack->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()),
                             static_cast<int>(data.getSize()), fullPath.c_str()) != 0) {
        stack->reportLoadFailure(fullPath.c_str());
        lua_settop(L, top);
        return false;
    }
    // The file runs without arguments; a script error and a result that is not a table end the
    // same way.
    if (!stack->callLeavingResults(0, 1) || !lua_istable(L, -1)) {
        lua_settop(L, top);
        return false;
    }
    storeTable();
    lua_settop(L, top);
    return true;
}

// The returned table lies on top of the stack.
void ComponentLua::storeTable() {
    LuaStack* stack = currentStack();
    lua_State* L = stack->getLuaState();
    const int table = lua_gettop(L);
    // A number is taken only after the script has returned its table, so failed loads use none up.
    _registryKey += std::to_string(++s_componentIndex);
    pushComponentTable(L);
    lua_pushvalue(L, table);
    lua_setfield(L, -2, _registryKey.c_str());
    lua_pop(L, 1);

    // The fields go into the class table shared by every script component, so a later
    // component's fields replace an earlier one's; scripts rely on reaching them as methods.
    stack->pushObject(this, kScriptType);
    if (lua_getmetatable(L, -1)) {
        lua_pushnil(L);
        // Each round starts with metatable, key, value on top. The key is copied and slipped under
        // the value, giving metatable, key, key, value; lua_rawset then consumes the upper pair,
        // and the remaining key lets lua_next go on.
        while (lua_next(L, table) != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        }
    }
    lua_settop(L, table);
}

bool ComponentLua::pushHandler(const char* name) {
    lua_State* L = currentStack()->getLuaState();
    pushComponentTable(L);
    lua_getfield(L, -1, _registryKey.c_str());
    if (lua_istable(L, -1))
        lua_getfield(L, -1, name);
    else
        lua_pushnil(L);
    // Both branches above leave three values: the registry table, this component's entry and the
    // field or nil. All three are popped on failure.
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 3);
        return false;
    }
    // Keep only the function.
    lua_replace(L, -3);
    // The function has taken the registry table's place, so only the component's entry is left
    // above it.
    lua_pop(L, 1);
    return true;
}

void ComponentLua::callHandler(const char* name, const float* delta) {
    LuaStack* stack = currentStack();
    // The order matters: pushHandler needs a stack and the key that a successful load has set.
    if (!_loaded || stack == nullptr || !pushHandler(name))
        return;
    stack->pushObject(this, kScriptType);
    if (delta != nullptr)
        stack->pushFloat(*delta);
    // The count must match what was pushed: component and delta for update, the component alone
    // for onEnter and onExit.
    stack->executeFunction(delta != nullptr ? 2 : 1);
}

void ComponentLua::update(float delta) {
    callHandler("update", &delta);
}

void ComponentLua::onEnter() {
    callHandler("onEnter", nullptr);
}

void ComponentLua::onExit() {
    callHandler("onExit", nullptr);
}

} // namespace gx
