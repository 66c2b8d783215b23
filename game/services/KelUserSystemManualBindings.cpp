/*
 * Connects script calls to the user system, push, camera and audio managers, mainly where a script
 * function has to be handed over. A binding takes its native object from the call, turns the
 * function argument into an integer handler id and passes that id to the object. The constant
 * tables pair script names with bindings and argument counts, and
 * registerKelUserSystemManualBindings attaches them to the class tables. No binding here releases
 * an id itself: the reference goes to the manager together with the number.
 */
#include "game/services/KelUserSystemManualBindings.h"

#include <string>

#include <lua.hpp>

#include "scripting/LuaBinding.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "game/services/TamAudioManager.h"
#include "game/services/TamCameraManager.h"
#include "game/services/TamPushNotificationCenter.h"
#include "game/services/UserSystemManager.h"

namespace {

using gx::LuaCountText;
using gx::LuaFunction;

// A script function becomes a handler id; anything else gives 0, which silences the slot.
int userSystemHandlerAt(lua_State* L, int index) {
    return lua_isfunction(L, index) ? gx::ScriptRefMaps::referenceFunction(L, index) : 0;
}

// Shares the class name among the UserSystemManager bindings, so that only the binding's own name
// varies from call to call.
UserSystemManager* managerSelf(lua_State* L, const char* binding) {
    return gx::luaval_to_self<UserSystemManager>(L, "UserSystemManager", binding);
}

// The function is read at index 2 because a colon call puts the object itself at index 1. The 0
// returned to Lua is the number of results, not a status.
int lua_kel_usersystem_UserSystemManager_registerInitCallback(lua_State* L) {
    managerSelf(L, "lua_kel_usersystem_UserSystemManager_registerInitCallback")
        ->registerInitCallback(userSystemHandlerAt(L, 2));
    return 0;
}

int lua_kel_usersystem_UserSystemManager_registerLoginCallback(lua_State* L) {
    managerSelf(L, "lua_kel_usersystem_UserSystemManager_registerLoginCallback")
        ->registerLoginCallback(userSystemHandlerAt(L, 2));
    return 0;
}

// Passing nil is a way to clear this slot: the manager is still called, with handler 0.
int lua_kel_usersystem_UserSystemManager_registerLogoutCallback(lua_State* L) {
    managerSelf(L, "lua_kel_usersystem_UserSystemManager_registerLogoutCallback")
        ->registerLogoutCallback(userSystemHandlerAt(L, 2));
    return 0;
}

// Differs from the three registrations above: an argument that is not a function leaves the
// manager uncalled, so it cannot be used to clear the callback.
int lua_kel_usersystem_UserSystemManager_registerExtraApiCallBack(lua_State* L) {
    UserSystemManager* manager =
        managerSelf(L, "lua_kel_usersystem_UserSystemManager_registerExtraApiCallBack");
    // Tested before a reference is made, so the early return leaves no handler id behind.
    if (!lua_isfunction(L, 2))
        return 0;
    manager->registerExtraApiCallBack(gx::ScriptRefMaps::referenceFunction(L, 2));
    return 0;
}

// Takes the purchase description as text at index 2 and the result function at index 3.
int lua_kel_usersystem_UserSystemManager_purchase(lua_State* L) {
    UserSystemManager* manager = managerSelf(L, "lua_kel_usersystem_UserSystemManager_purchase");
    std::string json;
    // The text is converted before the function is referenced, so a call that ends in the error
    // has created no handler id. Unlike the registrations, a bad argument here raises a Lua error
    // in the calling script.
    if (!gx::luaval_to_std_string(L, 2, &json, "lua_kel_usersystem_UserSystemManager_purchase"))
        return luaL_error(L, "invalid arguments in function 'lua_kel_usersystem_UserSystemManager_purchase'");
    // A third argument that is not a function does not stop the purchase; it goes ahead with
    // handler 0.
    manager->purchase(json, userSystemHandlerAt(L, 3));
    return 0;
}

// The counts leave out the object itself: purchase has 2, its text and its function, which the
// binding reads at indexes 2 and 3. A binding that starts reading another argument needs its count
// changed here as well.
const LuaFunction kUserSystemManager[] = {
    LuaFunction("registerInitCallback", lua_kel_usersystem_UserSystemManager_registerInitCallback)
        .object("cobj", "lua_kel_usersystem_UserSystemManager_registerInitCallback")
        .count(1, "UserSystemManager:registerInitCallback", LuaCountText::Silent),
    LuaFunction("registerLoginCallback", lua_kel_usersystem_UserSystemManager_registerLoginCallback)
        .object("cobj", "lua_kel_usersystem_UserSystemManager_registerLoginCallback")
        .count(1, "UserSystemManager:registerLoginCallback", LuaCountText::Silent),
    LuaFunction("registerLogoutCallback", lua_kel_usersystem_UserSystemManager_registerLogoutCallback)
        .object("cobj", "lua_kel_usersystem_UserSystemManager_registerLogoutCallback")
        .count(1, "UserSystemManager:registerLogoutCallback", LuaCountText::Silent),
    LuaFunction("registerExtraApiCallBack", lua_kel_usersystem_UserSystemManager_registerExtraApiCallBack)
        .object("cobj", "lua_kel_usersystem_UserSystemManager_registerExtraApiCallBack")
        .count(1, "UserSystemManager:registerExtraApiCallBack", LuaCountText::Silent),
    LuaFunction("purchase", lua_kel_usersystem_UserSystemManager_purchase)
        .object("cobj", "lua_kel_usersystem_UserSystemManager_purchase")
        .count(2, "UserSystemManager:purchase", LuaCountText::N2),
};

// A value that is not a function still reaches the center, as handler 0.
int lua_kel_usersystem_TamPushNotificationCenter_registerNotificationHandle(lua_State* L) {
    gx::luaval_to_self<TamPushNotificationCenter>(
        L, "TamPushNotificationCenter",
        "lua_kel_usersystem_TamPushNotificationCenter_registerNotificationHandle")
        ->registerNotificationHandle(userSystemHandlerAt(L, 2));
    return 0;
}

// The id given here is the one that unregisterHandler later lets go of, without the script having
// to name it.
int lua_kel_usersystem_TamCameraManager_registerCapturedHandler(lua_State* L) {
    gx::luaval_to_self<TamCameraManager>(L, "TamCameraManager",
                                         "lua_kel_usersystem_TamCameraManager_registerCapturedHandler")
        ->registerCapturedHandler(userSystemHandlerAt(L, 2));
    return 0;
}

// The argument is not looked at: the stored function is the one released.
int lua_kel_usersystem_TamCameraManager_unregisterHandler(lua_State* L) {
    gx::luaval_to_self<TamCameraManager>(L, "TamCameraManager",
                                         "lua_kel_usersystem_TamCameraManager_unregisterHandler")
        ->unregisterHandler();
    return 0;
}

int lua_kel_usersystem_TamAudioManager_registerPlayHandler(lua_State* L) {
    gx::luaval_to_self<TamAudioManager>(L, "TamAudioManager",
                                        "lua_kel_usersystem_TamAudioManager_registerPlayHandler")
        ->registerPlayHandler(userSystemHandlerAt(L, 2));
    return 0;
}

// Play and record have separate slots in the audio manager, so registering one passes nothing to
// the other.
int lua_kel_usersystem_TamAudioManager_registerRecordHandler(lua_State* L) {
    gx::luaval_to_self<TamAudioManager>(L, "TamAudioManager",
                                        "lua_kel_usersystem_TamAudioManager_registerRecordHandler")
        ->registerRecordHandler(userSystemHandlerAt(L, 2));
    return 0;
}

const LuaFunction kTamPushNotificationCenter[] = {
    LuaFunction("registerNotificationHandle",
                lua_kel_usersystem_TamPushNotificationCenter_registerNotificationHandle)
        .object("cobj", "lua_kel_usersystem_TamPushNotificationCenter_registerNotificationHandle")
        .count(1, "TamPushNotificationCenter:registerNotificationHandle", LuaCountText::Silent),
};

// unregisterHandler is declared with one argument although its binding ignores the value, so
// scripts pass something there, usually the function they registered.
const LuaFunction kTamCameraManager[] = {
    LuaFunction("registerCapturedHandler", lua_kel_usersystem_TamCameraManager_registerCapturedHandler)
        .object("cobj", "lua_kel_usersystem_TamCameraManager_registerCapturedHandler")
        .count(1, "TamCameraManager:registerCapturedHandler", LuaCountText::Silent),
    LuaFunction("unregisterHandler", lua_kel_usersystem_TamCameraManager_unregisterHandler)
        .object("cobj", "lua_kel_usersystem_TamCameraManager_unregisterHandler")
        .count(1, "TamCameraManager:unregisterHandler", LuaCountText::Silent),
};

const LuaFunction kTamAudioManager[] = {
    LuaFunction("registerPlayHandler", lua_kel_usersystem_TamAudioManager_registerPlayHandler)
        .object("cobj", "lua_kel_usersystem_TamAudioManager_registerPlayHandler")
        .count(1, "TamAudioManager:registerPlayHandler", LuaCountText::Silent),
    LuaFunction("registerRecordHandler", lua_kel_usersystem_TamAudioManager_registerRecordHandler)
        .object("cobj", "lua_kel_usersystem_TamAudioManager_registerRecordHandler")
        .count(1, "TamAudioManager:registerRecordHandler", LuaCountText::Silent),
};

} // namespace

// Has to run once the class tables exist, because it adds entries to them and does not create the
// classes.
void registerKelUserSystemManualBindings(lua_State* L) {
    gx::LuaBinding::registerInClass(L, "UserSystemManager", kUserSystemManager);
    gx::LuaBinding::registerInClass(L, "TamPushNotificationCenter", kTamPushNotificationCenter);
    gx::LuaBinding::registerInClass(L, "TamCameraManager", kTamCameraManager);
    gx::LuaBinding::registerInClass(L, "TamAudioManager", kTamAudioManager);
    // Empties the whole stack of this call, including anything the caller had left on it, so no
    // value should be expected there afterwards.
    lua_settop(L, 0);
}
