#include "scripting/LuaSprite3DBindings.h"

#include <lua.hpp>

#include <string>

#include "3d/Sprite3D.h"
#include "math/AABB.h"
#include "renderer/BlendFunc.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptTypeMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

constexpr const char* kSprite3DType = "gx.Sprite3D";
// Where the generated setBlendFunc waits for the calls the two-number form does not take.
constexpr const char* kGeneratedSetBlendFunc = "gx.Sprite3D.generated.setBlendFunc";

// (source, destination) on a sprite; every other call goes to the generated form, which
// takes one blend-function table.
int setBlendFunc(lua_State* L) {
    if (lua_gettop(L) == 3 && LuaBinding::toObject(L, 1) != nullptr &&
        LuaBinding::isOfType(L, 1, kSprite3DType)) {
        auto* sprite = static_cast<Sprite3D*>(LuaBinding::toObject(L, 1));
        int source = 0;
        int destination = 0;
        if (!luaval_to_int32(L, 2, &source, "gx.Sprite3D:setBlendFunc") ||
            !luaval_to_int32(L, 3, &destination, "gx.Sprite3D:setBlendFunc"))
            return bindingArgumentError(L, "lua_gx_3d_Sprite3D_setBlendFunc", nullptr);
        sprite->setBlendFunc(BlendFunc{static_cast<unsigned>(source), static_cast<unsigned>(destination)});
        lua_settop(L, 1);
        return 1;
    }
    const int argc = lua_gettop(L);
    lua_pushstring(L, kGeneratedSetBlendFunc);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isfunction(L, -1))
        return 0;
    lua_insert(L, 1);
    lua_call(L, argc, LUA_MULTRET);
    return lua_gettop(L);
}

// The sprite's own box, live, as long as the sprite lives; afterwards a dead object.
int getAABB(lua_State* L) {
    auto* sprite = luaval_to_self<Sprite3D>(L, kSprite3DType, "lua_gx_3d_Sprite3D_getAABB");
    const AABB& box = sprite->getAABB();
    const auto type = scriptTypeByClassName.find("AABB");
    ScriptRefMaps::pushView(L, sprite->_luaID, const_cast<AABB*>(&box),
                            type != scriptTypeByClassName.end() ? type->second.c_str() : "gx.AABB");
    return 1;
}

// (model path, function) or (model path, texture path, function): the function gets the
// sprite on the main thread once the model is ready (an empty sprite when it cannot be read).
// A last value that is not a function takes handler id 0; only a bad path raises.
int createAsync(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    std::string modelPath;
    std::string texturePath;
    const bool paths = luaval_to_std_string(L, 2, &modelPath, "gx.Sprite3D:createAsync") &&
                       (argc == 2 || luaval_to_std_string(L, 3, &texturePath, "gx.Sprite3D:createAsync"));
    if (!paths)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d",
                          "gx.Sprite3D:createAsync", argc, 3);
    const int handler = ScriptRefMaps::referenceFunction(L, argc + 1);
    // Called once: the function is released after its one call.
    auto callback = [handler](Sprite3D* sprite, void*) {
        // Id 0 calls no one, and a model that arrives after the script engine went must not
        // build a new one.
        if (handler == 0 || !LuaEngine::hasInstance())
            return;
        LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        if (sprite != nullptr)
            stack->pushObject(sprite, kSprite3DType);
        else
            stack->pushNil();
        stack->executeFunctionByHandler(handler, 1);
        stack->clean();
        LuaEngine::getInstance()->removeScriptHandler(handler);
    };
    if (argc == 2)
        Sprite3D::createAsync(modelPath, callback, nullptr);
    else
        Sprite3D::createAsync(modelPath, texturePath, callback, nullptr);
    lua_settop(L, 1);
    return 1;
}

const LuaFunction kSprite3DFunctions[] = {
    LuaFunction("setBlendFunc", setBlendFunc),
    LuaFunction("getAABB", getAABB)
        .object("cobj", "lua_gx_3d_Sprite3D_getAABB")
        .count(0, "gx.Sprite3D:getAABB", LuaCountText::N2),
    LuaFunction("createAsync", createAsync)
        .onTable()
        .counts(0b1100, 3, "gx.Sprite3D:createAsync", LuaCountText::N4),
};

} // namespace

void LuaSprite3DBindings::registerFunctions(lua_State* L) {
    luaL_getmetatable(L, kSprite3DType);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, kGeneratedSetBlendFunc);
    lua_pushstring(L, "setBlendFunc");
    lua_rawget(L, -3);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    LuaBinding::registerInClass(L, kSprite3DType, kSprite3DFunctions);
}

} // namespace gx
