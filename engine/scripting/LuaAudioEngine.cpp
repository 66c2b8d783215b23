#include "scripting/LuaAudioEngine.h"

#include <lua.hpp>
#include <tolua++.h>

#include <climits>
#include <string>

#include "audio/AudioEngine.h"
#include "scripting/ArgumentCap.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "scripting/generated/GxexpBindings.h"

namespace gx {

namespace {

using experimental::AudioEngine;
using experimental::AudioProfile;

const char* const kEngineType = "gxexp.AudioEngine";
const char* const kProfileType = "gxexp.AudioProfile";

// Runs a script handler with the arguments already pushed, then lets it go: each audio
// callback is called at most once.
void runOnceAndRelease(int handler, int numArgs) {
    LuaEngine* engine = LuaEngine::getInstance();
    engine->getLuaStack()->executeFunctionByHandler(handler, numArgs);
    engine->removeScriptHandler(handler);
}

// The stack of the script engine, null once it has gone: a sound that finishes or decodes
// after that calls no one and must not build a new engine.
LuaStack* liveStack() {
    return LuaEngine::hasInstance() ? LuaEngine::getInstance()->getLuaStack() : nullptr;
}

int setFinishCallback(lua_State* L) {
    int audioID = 0;
    if (!luaval_to_int32(L, 2, &audioID, "gxexp.AudioEngine:setFinishCallback"))
        return 0;
    // The callback holds the function: one replaced, or dropped with an instance that was
    // stopped or had ended, lets go of it as one that ran does.
    auto hold = ScriptFunctionHold::share(ScriptRefMaps::referenceFunction(L, 3));
    AudioEngine::setFinishCallback(audioID, [hold](int id, const std::string& filePath) {
        LuaStack* stack = hold->stack();
        if (stack == nullptr)
            return;
        lua_State* state = stack->getLuaState();
        lua_pushnumber(state, id);
        lua_pushlstring(state, filePath.data(), filePath.size());
        stack->executeFunctionByHandler(hold->handler(), 2);
    });
    return 0;
}

int preload(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    // A number reads as its text, as the script runtime converts it.
    if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d",
                          "gxexp.AudioEngine:preload", argc, 1);
    std::string filePath;
    luaval_to_std_string(L, 2, &filePath, "gxexp.AudioEngine:preload");
    if (argc == 1) {
        AudioEngine::preload(filePath);
    } else {
        const int handler = ScriptRefMaps::referenceFunction(L, 3);
        AudioEngine::preload(filePath, [handler](bool isSuccess) {
            LuaStack* stack = liveStack();
            if (stack == nullptr)
                return;
            lua_pushboolean(stack->getLuaState(), isSuccess ? 1 : 0);
            runOnceAndRelease(handler, 1);
        });
    }
    // A handler that ran already emptied the stack: then this answers nil.
    lua_settop(L, 1);
    return 1;
}

// The profile at position 1; any other object raises the field's invalid-self text.
AudioProfile* profile(lua_State* L, const char* binding) {
    return luaval_to_self<AudioProfile>(L, kProfileType, "self", binding, true);
}

int getName(lua_State* L) {
    const AudioProfile* self = profile(L, "lua_get_AudioProfile_name");
    lua_pushlstring(L, self->name.data(), self->name.size());
    return 1;
}

int getMaxInstances(lua_State* L) {
    lua_pushnumber(L, profile(L, "lua_get_AudioProfile_maxInstances")->maxInstances);
    return 1;
}

int getMinDelay(lua_State* L) {
    lua_pushnumber(L, profile(L, "lua_get_AudioProfile_minDelay")->minDelay);
    return 1;
}

int setName(lua_State* L) {
    AudioProfile* self = profile(L, "lua_set_AudioProfile_name");
    if (lua_gettop(L) == 2) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 2, &length);
        // Neither a string nor a number: the name is left as it was.
        if (text != nullptr)
            self->name.assign(text, length);
    }
    return 0;
}

int setMaxInstances(lua_State* L) {
    AudioProfile* self = profile(L, "lua_set_AudioProfile_maxInstances");
    if (lua_gettop(L) == 2)
        // A negative count wraps as the unsigned field takes it (-1: no limit).
        self->maxInstances = static_cast<unsigned int>(
            checkIntArgument(L, "gxexp.AudioProfile.maxInstances", 2, "value", INT_MIN, INT_MAX));
    return 0;
}

int setMinDelay(lua_State* L) {
    AudioProfile* self = profile(L, "lua_set_AudioProfile_minDelay");
    if (lua_gettop(L) == 2)
        self->minDelay = lua_tonumber(L, 2);
    return 0;
}

// Puts the functions into the class table's ".get" or ".set" table, where the object
// library looks up fields.
void registerFields(lua_State* L, const char* tableName, const LuaFunction* functions, std::size_t count) {
    lua_pushstring(L, tableName);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, tableName);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    LuaBinding::registerInTable(L, -1, functions, count, kProfileType);
    lua_pop(L, 1);
}

void registerProfileFields(lua_State* L) {
    static const LuaFunction getters[] = {
        LuaFunction("name", getName).object("self", "lua_get_AudioProfile_name", true),
        LuaFunction("maxInstances", getMaxInstances)
            .object("self", "lua_get_AudioProfile_maxInstances", true),
        LuaFunction("minDelay", getMinDelay).object("self", "lua_get_AudioProfile_minDelay", true),
    };
    static const LuaFunction setters[] = {
        LuaFunction("name", setName).object("self", "lua_set_AudioProfile_name", true),
        LuaFunction("maxInstances", setMaxInstances)
            .object("self", "lua_set_AudioProfile_maxInstances", true),
        LuaFunction("minDelay", setMinDelay).object("self", "lua_set_AudioProfile_minDelay", true),
    };
    luaL_getmetatable(L, kProfileType);
    if (lua_istable(L, -1)) {
        registerFields(L, ".get", getters, sizeof getters / sizeof getters[0]);
        registerFields(L, ".set", setters, sizeof setters / sizeof setters[0]);
    }
    lua_pop(L, 1);
}

} // namespace

int registerAudioEngineManualBindings(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_all_gxexp(L);
        registerProfileFields(L);
        static const LuaFunction functions[] = {
            LuaFunction("setFinishCallback", setFinishCallback)
                .onTable()
                .count(2, "gxexp.AudioEngine:setFinishCallback", LuaCountText::N3),
            LuaFunction("preload", preload)
                .onTable()
                .counts(0x6u, 1, "gxexp.AudioEngine:preload", LuaCountText::N4),
        };
        LuaBinding::registerInClass(L, kEngineType, functions);
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace gx
