/*
 * Gives a fixed set of script classes a setBlendFunc that takes two numbers, while calls with
 * another argument count still reach the function registered before it. Installing saves that
 * earlier function in the Lua registry under a key made from the class name, then registers the
 * new entry over it. At call time the same key finds the saved function, so both sides must build
 * it through the same helper.
 */
#include "scripting/LuaBlendFuncBinding.h"

#include <cstring>
#include <string>

#include <lua.hpp>

#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "base/Log.h"
#include "renderer/BlendProtocol.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// The classes served, each with its own entry so that the call knows its class.
const char* const kBlendClasses[] = {
    "gx.DrawNode",     "gx.Sprite",    "gx.LayerColor",     "gx.SpriteBatchNode",
    "gx.MotionStreak", "gx.AtlasNode", "gx.ParticleSystem", "gx.ParticleBatchNode",
};
constexpr int kBlendClassCount = sizeof(kBlendClasses) / sizeof(kBlendClasses[0]);

std::string previousKey(const char* scriptType) {
    return std::string(scriptType) + ":setBlendFunc:previous";
}

// The first matching type wins; a null object fails every cast and gives false, leaving nothing
// changed.
bool setFactors(Ref* object, const BlendFunc& blend) {
    if (auto* blending = dynamic_cast<BlendProtocol*>(object)) {
        blending->setBlendFunc(blend);
        return true;
    }
    if (auto* drawNode = dynamic_cast<DrawNode*>(object)) {
        drawNode->setBlendFunc(blend);
        return true;
    }
    if (auto* layer = dynamic_cast<LayerColor*>(object)) {
        layer->setBlendFunc(blend);
        return true;
    }
    return false;
}

int setBlendFuncOf(lua_State* L, const char* scriptType) {
    // The receiver at position 1 is not counted, so obj:setBlendFunc(1, 771) has a top of 3 and a
    // count of 2.
    const int count = lua_gettop(L) - 1;
    if (count != 2) {
        lua_getfield(L, LUA_REGISTRYINDEX, previousKey(scriptType).c_str());
        if (!lua_isfunction(L, -1))
            return luaL_error(L, "'setBlendFunc' has wrong number of arguments: %d, was expecting %d\n",
                              count, 2);
        // Moves the saved function beneath the receiver and arguments, as lua_call needs. With one
        // argument the stack goes from object, argument, function to function, object, argument,
        // and two values are passed. Afterwards only the results remain, so the top is their
        // number.
        lua_insert(L, 1);
        lua_call(L, count + 1, LUA_MULTRET);
        return lua_gettop(L);
    }
    const std::string label = std::string(scriptType) + ":setBlendFunc";
    int source = 0;
    int destination = 0;
    if (!luaval_to_int32(L, 2, &source, label.c_str()) || !luaval_to_int32(L, 3, &destination, label.c_str()))
        return 0;
    // Only an object of the class (or one derived from it) is set.
    Ref* object = luaval_to_self<Ref>(L, scriptType, "self", "tolua_gx_setBlendFunc", false);
    setFactors(object, BlendFunc{static_cast<unsigned>(source), static_cast<unsigned>(destination)});
    return 0;
}

template <int N> int setBlendFunc(lua_State* L) {
    return setBlendFuncOf(L, kBlendClasses[N]);
}

// Entry N must serve the class at index N of kBlendClasses, because install uses one index for
// both; extend the two together.
const lua_CFunction kBodies[kBlendClassCount] = {setBlendFunc<0>, setBlendFunc<1>, setBlendFunc<2>,
                                                 setBlendFunc<3>, setBlendFunc<4>, setBlendFunc<5>,
                                                 setBlendFunc<6>, setBlendFunc<7>};

} // namespace

bool LuaBlendFuncBinding::install(lua_State* L, const char* scriptType) {
    int which = 0;
    while (which < kBlendClassCount && std::strcmp(kBlendClasses[which], scriptType) != 0)
        ++which;
    if (which == kBlendClassCount) {
        log("LuaBlendFuncBinding: %s has no two-number setBlendFunc", scriptType);
        return false;
    }
    // Installed once: a second install would keep itself as the function before it.
    lua_getfield(L, LUA_REGISTRYINDEX, previousKey(scriptType).c_str());
    const bool installed = !lua_isnil(L, -1);
    lua_pop(L, 1);
    luaL_getmetatable(L, scriptType);
    const bool registered = lua_istable(L, -1);
    if (registered && !installed) {
        // Must run before registerInClass replaces the entry. The raw read takes only what the
        // class table itself holds, bypassing metamethods.
        lua_pushstring(L, "setBlendFunc");
        lua_rawget(L, -2);
        lua_setfield(L, LUA_REGISTRYINDEX, previousKey(scriptType).c_str());
    }
    lua_pop(L, 1);
    if (!registered)
        return false;
    // No count is declared, so the entry check accepts any number of arguments and setBlendFuncOf
    // can forward the other forms.
    const LuaFunction function[] = {
        LuaFunction("setBlendFunc", kBodies[which]).object("self", "tolua_gx_setBlendFunc"),
    };
    return LuaBinding::registerInClass(L, scriptType, function);
}

} // namespace gx
