/*
 * Adds a hand-written event listener function to the generated video player class, since a Lua
 * function has to be wrapped in a C++ callback. Registration loads the generated module first and
 * then puts the function into its class. At run time the binding checks the player, references the
 * script function and gives the player a callback that forwards each event to Lua.
 */
#include "scripting/LuaVideoPlayerBindings.h"

#include <lua.hpp>
#include <tolua++.h>

#include "scripting/LuaBinding.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/generated/GxvideoBindings.h"
#include "video/VideoPlayer.h"

namespace gx {

namespace {

using experimental::ui::VideoPlayer;

const char* const kVideoPlayerType = "gxexp.VideoPlayer";
const char* const kAddEventListenerBinding = "lua_gx_experimental_video_VideoPlayer_addEventListener";

int addVideoPlayerEventListener(lua_State* L) {
    // Another kind of object at position 1 would be taken for a video player.
    if (!LuaBinding::isOfType(L, 1, kVideoPlayerType)) {
        tolua_Error error{};
        // Run for its side effect: it fills in the error details that the message below reports.
        tolua_isusertype(L, 1, kVideoPlayerType, 0, &error);
        return bindingArgumentError(L, kAddEventListenerBinding, &error);
    }
    auto* player = detail::objectFromBox<VideoPlayer>(LuaBinding::toObject(L, 1));
    // The callback holds the function: one replaced, or gone with the player, lets go of it.
    auto hold = ScriptFunctionHold::share(ScriptRefMaps::referenceFunction(L, 2));
    player->addEventListener([hold](Ref* sender, VideoPlayer::EventType event) {
        // The script side may be gone while the player still sends events; such an event is
        // dropped.
        LuaStack* stack = hold->stack();
        if (stack == nullptr || stack->getLuaState() == nullptr)
            return;
        // The script function receives the sender and then the event as an integer, matching the
        // count of 2 below.
        stack->pushObject(sender, "gx.Ref");
        stack->pushInt(static_cast<int>(event));
        stack->executeFunctionByHandler(hold->handler(), 2);
        stack->clean();
    });
    return 0;
}

} // namespace

int registerVideoPlayerManualBindings(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Must come before registerInClass, which adds to the class this call sets up.
        register_all_gxvideo(L);
        static const LuaFunction functions[] = {
            LuaFunction("addEventListener", addVideoPlayerEventListener)
                .object("cobj", kAddEventListenerBinding)
                .count(1, "gxexp.VideoPlayer:addEventListener", LuaCountText::N3),
        };
        LuaBinding::registerInClass(L, kVideoPlayerType, functions);
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace gx
