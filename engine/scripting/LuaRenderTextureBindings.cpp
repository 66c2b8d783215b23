/*
 * Lets scripts end drawing into a render texture and save it to a file, with an optional script
 * function told of the result. That function is held by a numeric handler reference from the
 * moment it is read. Each path must release the reference once: on bad arguments, when the save is
 * not queued, or after the callback has run.
 */
#include "scripting/LuaRenderTextureBindings.h"

#include <lua.hpp>

#include <string>

#include "2d/RenderTexture.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

const char* const kRenderTexture = "gx.RenderTexture";

RenderTexture* textureSelf(lua_State* L) {
    return static_cast<RenderTexture*>(LuaBinding::toObject(L, 1));
}

int endToLua(lua_State* L) {
    textureSelf(L)->end();
    return 0;
}

// (name [, isRGBA] [, function]) or (name, format, isRGBA [, function]). The function is
// called once, with the render texture, the full path and whether the file was written.
int saveToFile(lua_State* L) {
    RenderTexture* texture = textureSelf(L);
    int argc = lua_gettop(L) - 1;
    int handler = 0;
    if (argc >= 2 && lua_type(L, argc + 1) == LUA_TFUNCTION) {
        // The function is taken off the count, so the checks below see only plain arguments: a
        // name, true and a function go from 3 to 2.
        handler = ScriptRefMaps::referenceFunction(L, argc + 1);
        --argc;
    }
    std::string name;
    bool isRGBA = true;
    // A negative value marks that no format was given and selects the overload without one further
    // down.
    int format = -1;
    bool read = luaval_to_std_string(L, 2, &name, "gx.RenderTexture:saveToFile");
    if (read && argc == 2)
        read = luaval_to_boolean(L, 3, &isRGBA, "gx.RenderTexture:saveToFile");
    if (read && argc == 3)
        read = luaval_to_int32(L, 3, &format, "gx.RenderTexture:saveToFile") &&
               luaval_to_boolean(L, 4, &isRGBA, "gx.RenderTexture:saveToFile");
    if (!read || argc < 1 || argc > 3) {
        // No save will use the handler now, so it is released before the error leaves this
        // function.
        if (handler != 0)
            LuaEngine::getInstance()->removeScriptHandler(handler);
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d",
                          "gx.RenderTexture:saveToFile", argc, 1);
    }
    // Stays empty without a script function.
    RenderTexture::SaveCallback callback;
    if (handler != 0)
        callback = [handler](RenderTexture* saved, const std::string& path, bool succeeded) {
            // A save that ends after the script engine went calls no one.
            if (!LuaEngine::hasInstance())
                return;
            // The engine and its state are looked up when the save ends instead of capturing L,
            // which may be a coroutine that no longer exists by then.
            LuaEngine* engine = LuaEngine::getInstance();
            lua_State* state = engine->getLuaStack()->getLuaState();
            object_to_luaval(state, kRenderTexture, saved);
            lua_pushlstring(state, path.data(), path.size());
            lua_pushboolean(state, succeeded);
            // The 3 must match the values pushed just above.
            engine->getLuaStack()->executeFunctionByHandler(handler, 3);
            // Only after the call, since the handler is what keeps the function referenced.
            engine->removeScriptHandler(handler);
        };
    const bool queued = format < 0
                            ? texture->saveToFile(name, isRGBA, callback)
                            : texture->saveToFile(name, static_cast<Image::Format>(format), isRGBA, callback);
    // A queued save leaves the release to the callback; one that was not queued gives the handler
    // back here.
    if (!queued && handler != 0)
        LuaEngine::getInstance()->removeScriptHandler(handler);
    lua_pushboolean(L, queued);
    return 1;
}

// "saveToFile" declares no argument count because it checks its own, after setting the optional
// function aside.
constexpr LuaFunction kRenderTextureFunctions[] = {
    LuaFunction("endToLua", endToLua)
        .object("cobj", "lua_gx_RenderTexture_endToLua")
        .count(0, "gx.RenderTexture:endToLua"),
    LuaFunction("saveToFile", saveToFile).object("cobj", "lua_gx_RenderTexture_saveToFile"),
};

} // namespace

void LuaRenderTextureBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, kRenderTexture, kRenderTextureFunctions);
}

} // namespace gx
