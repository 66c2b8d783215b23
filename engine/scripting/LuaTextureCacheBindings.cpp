#include "scripting/LuaTextureCacheBindings.h"

#include <lua.hpp>

#include <string>

#include "renderer/TextureCache.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

// (path, function): the function gets the texture, or nil when it could not be loaded,
// and is released after that one call.
int addImageAsync(lua_State* L) {
    auto* cache = luaval_to_self<TextureCache>(L, "gx.TextureCache", "self",
                                               "tolua_gx_TextureCache_addImageAsync", true);
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaL_error(L,
                          "%s function of TextureCache has wrong number of arguments: %d, was expecting %d\n",
                          "gx.TextureCache:addImageAsync", argc, 2);
    std::string path;
    if (!luaval_to_std_string(L, 2, &path))
        return 0;
    const int handler = ScriptRefMaps::referenceFunction(L, 3);
    cache->addImageAsync(path, [handler](Texture2D* texture) {
        // A load that ends after the script engine went calls no one.
        if (!LuaEngine::hasInstance())
            return;
        LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        if (texture != nullptr)
            stack->pushObject(texture, "gx.Texture2D");
        else
            stack->pushNil();
        stack->executeFunctionByHandler(handler, 1);
        stack->clean();
        LuaEngine::getInstance()->removeScriptHandler(handler);
    });
    return 0;
}

const LuaFunction kTextureCacheFunctions[] = {
    LuaFunction("addImageAsync", addImageAsync).object("self", "tolua_gx_TextureCache_addImageAsync", true),
};

} // namespace

void LuaTextureCacheBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.TextureCache", kTextureCacheFunctions);
}

} // namespace gx
