/*
 * Adds hand-written functions to the Lua classes for the application, the view and the properties.
 * Each function reads its arguments from the Lua stack and returns how many results it pushed; the
 * tables below pair it with its script name, its receiver and its argument count.
 * registerFunctions installs the tables and then ties the deletion of properties objects to Lua's
 * garbage collection.
 */
#include "scripting/LuaEngineAdditionBindings.h"

#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <vector>

#include "event/Touch.h"
#include "io/Properties.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

using Platform = ApplicationProtocol::Platform;

// The same name serves for pushing objects, registering functions and finding the metatable, so
// the collector ends up on the metatable that pushed objects use.
constexpr const char* kProperties = "gx.Properties";

// Both answer from the one application; the object is only checked.
int isIOS64bit(lua_State* L) {
    luaval_to_self<Application>(L, "gx.Application", "lua_gx_Application_isIOS64bit");
    const Platform platform = Application::getInstance()->getTargetPlatform();
    lua_pushboolean(L, platform == Platform::OS_IPHONE || platform == Platform::OS_IPAD);
    return 1;
}

int is64BitIOSDevice(lua_State* L) {
    luaval_to_self<Application>(L, "gx.Application", "lua_gx_Application_is64BitIOSDevice");
    const int platform = static_cast<int>(Application::getInstance()->getTargetPlatform());
    lua_pushboolean(L, platform == 3 || platform == 4 || platform == 5);
    return 1;
}

int getAllTouches(lua_State* L) {
    GLView* view = luaval_to_self<GLView>(L, "gx.GLView", "lua_gx_GLView_getAllTouches");
    const std::vector<Touch*> touches = view->getAllTouches();
    lua_newtable(L);
    // The index moves only when a touch is stored, so skipped nulls leave no gaps: a touch, a null
    // and a touch fill entries 1 and 2. No touches give an empty table, not nil.
    int index = 1;
    for (Touch* touch : touches) {
        if (touch == nullptr)
            continue;
        object_to_luaval(L, "gx.Touch", touch);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

// The properties object belongs to the script: the collection of its script value
// deletes it.
int createNonRefCounted(lua_State* L) {
    std::string path;
    // Index 1 holds the class table, so the path is at 2. The type test refuses numbers, which Lua
    // would otherwise accept as strings.
    if (lua_type(L, 2) != LUA_TSTRING || !luaval_to_std_string(L, 2, &path)) {
        luaL_error(L, "invalid arguments in function 'lua_gx_Properties_createNonRefCounted'");
        return 0;
    }
    Properties* properties = Properties::createNonRefCounted(path);
    if (properties == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, properties, kProperties);
    // Registering the value just pushed makes tolua run the class collector for it; without this
    // the object would never be deleted by the script side.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int collectProperties(lua_State* L) {
    // The cast to the full type makes delete run the Properties destructor.
    delete static_cast<Properties*>(LuaBinding::toObject(L, 1));
    return 0;
}

const LuaFunction kApplicationFunctions[] = {
    LuaFunction("isIOS64bit", isIOS64bit)
        .object("cobj", "lua_gx_Application_isIOS64bit")
        .count(0, "gx.Application:isIOS64bit", LuaCountText::N2),
    LuaFunction("is64BitIOSDevice", is64BitIOSDevice)
        .object("cobj", "lua_gx_Application_is64BitIOSDevice")
        .count(0, "gx.Application:is64BitIOSDevice", LuaCountText::N2),
};

const LuaFunction kGLViewFunctions[] = {
    LuaFunction("getAllTouches", getAllTouches)
        .object("cobj", "lua_gx_GLView_getAllTouches")
        .count(0, "gx.GLView:getAllTouches", LuaCountText::N2),
};

// This one is called on the class table instead of an object, so only the path counts as an
// argument.
const LuaFunction kPropertiesFunctions[] = {
    LuaFunction("createNonRefCounted", createNonRefCounted)
        .onTable()
        .count(1, "gx.Properties:createNonRefCounted", LuaCountText::N3),
};

} // namespace

void LuaEngineAdditionBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.Application", kApplicationFunctions);
    LuaBinding::registerInClass(L, "gx.GLView", kGLViewFunctions);
    LuaBinding::registerInClass(L, kProperties, kPropertiesFunctions);
    // The collector can be set only if the class already has a metatable, so its registration has
    // to come first. The pop removes the table or the nil alike.
    luaL_getmetatable(L, kProperties);
    if (lua_istable(L, -1))
        LuaBinding::setCollector(L, collectProperties);
    lua_pop(L, 1);
}

} // namespace gx
