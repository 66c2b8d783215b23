/*
 * Exposes the handler operations of SPX_Sprite to Lua. Each binding resolves the sprite from self,
 * checks the argument count, and wraps the Lua function at stack index 2 in a shared hold that a
 * C++ callback captures. When the sprite fires, the callback asks the hold for its Lua stack,
 * pushes the sprite and the event's values in order, and calls the function by its handler with
 * the number of values pushed. A failed check leaves through a Lua error, while a failed
 * conversion of the optional name or frame returns with nothing added.
 */
#include "game/spx/KelSpxManualBindings.h"

#include <memory>
#include <string>

#include <lua.hpp>

#include "scripting/LuaBinding.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "game/spx/SPX_Sprite.h"

namespace {

const char* const kSpriteType = "SPX_Sprite";

// How the invalid-object text of each operation ends.
enum class SelfEnding { None, LineBreak, FullStop };

// Returns only with a non-null sprite: otherwise it pushes the message and lua_error jumps out, so
// callers use the result untested.
SPX_Sprite* spriteSelf(lua_State* L, const char* binding, SelfEnding ending) {
    auto* sprite = gx::detail::objectFromBox<SPX_Sprite>(gx::LuaBinding::toSelf(L, kSpriteType));
    if (sprite == nullptr) {
        const char* tail = ending == SelfEnding::LineBreak ? "\n" : ending == SelfEnding::FullStop ? "." : "";
        lua_pushfstring(L, "invalid 'self' in function '%s'%s", binding, tail);
        lua_error(L);
    }
    return sprite;
}

// Raises the script error; it does not return.
int wrongCount(lua_State* L, const char* scriptName, int given, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", scriptName, given,
                      expected);
}

using Hold = std::shared_ptr<gx::ScriptFunctionHold>;

// The callback holds the function: one that the sprite replaces, or drops with itself, lets go
// of it.
Hold handlerOf(lua_State* L, int index) {
    // A value that is not a function is no error here: handler 0 goes into the hold and the
    // callback is still added.
    return gx::ScriptFunctionHold::share(
        lua_isfunction(L, index) ? gx::ScriptRefMaps::referenceFunction(L, index) : 0);
}

void pushSprite(gx::LuaStack* stack, SPX_Sprite* sprite) {
    stack->pushObject(sprite, kSpriteType);
}

SPX_Sprite::SpriteHandler spriteCallback(Hold hold) {
    // The capture is by value, so copies of the callback share one hold and the function stays
    // referenced until the last copy is destroyed. When the hold gives no stack, the event passes
    // without a call.
    return [hold](SPX_Sprite* sprite) {
        if (gx::LuaStack* stack = hold->stack()) {
            pushSprite(stack, sprite);
            stack->executeFunctionByHandler(hold->handler(), 1);
        }
    };
}

// One function, the only argument after the sprite.
Hold oneFunction(lua_State* L, const char* binding, const char* scriptName, SPX_Sprite** sprite) {
    *sprite = spriteSelf(L, binding, SelfEnding::FullStop);
    const int given = lua_gettop(L) - 1;
    // wrongCount raises a Lua error and never comes back, so its result is dropped and the line
    // below runs only with exactly one argument.
    if (given != 1)
        wrongCount(L, scriptName, given, 1);
    return handlerOf(L, 2);
}

int lua_kel_spx_SPX_Sprite_addFrameEventHandler(lua_State* L) {
    SPX_Sprite* sprite = spriteSelf(L, "lua_kel_spx_SPX_Sprite_addFrameEventHandler", SelfEnding::None);
    const int given = lua_gettop(L) - 1;
    // Either the function alone or all three arguments are accepted; two are refused, and the
    // error names 3 as the expected count. For a call with a function, "run" and 5, the stack top
    // is 4 because the sprite is slot 1, so given is 3, the name sits at index 3 and the frame at
    // index 4.
    if (given != 1 && given != 3)
        return wrongCount(L, "kel.SPX_Sprite:addFrameEventHandler", given, 3);
    // These defaults reach the sprite unchanged when the script gives only the function.
    std::string actionName;
    int frame = -1;
    if (given == 3 &&
        (!gx::luaval_to_std_string(L, 3, &actionName, "lua_kel_spx_SPX_Sprite_addFrameEventHandler") ||
         !gx::luaval_to_int32(L, 4, &frame, "lua_kel_spx_SPX_Sprite_addFrameEventHandler")))
        return 0;
    // Taken after the conversions, so that a refused name or frame leaves no function referenced.
    const Hold hold = handlerOf(L, 2);
    sprite->addFrameEventHandler(
        [hold](SPX_Sprite* target, const std::string& action, int index) {
            if (gx::LuaStack* stack = hold->stack()) {
                pushSprite(stack, target);
                stack->pushString(action.c_str(), static_cast<int>(action.size()));
                stack->pushInt(index);
                // The count must match the pushes above: sprite, action name and frame index make
                // 3.
                stack->executeFunctionByHandler(hold->handler(), 3);
            }
        },
        actionName, frame);
    return 0;
}

int lua_kel_spx_SPX_Sprite_addClickEventHandler(lua_State* L) {
    SPX_Sprite* sprite = spriteSelf(L, "lua_kel_spx_SPX_Sprite_addClickEventHandler", SelfEnding::LineBreak);
    const int given = lua_gettop(L) - 1;
    if (given != 1)
        return luaL_error(L,
                          "'addClickEventHandler' function of SPX_Sprite has wrong number of arguments: %d, "
                          "was expecting %d\n",
                          given, 1);
    sprite->addClickEventHandler(spriteCallback(handlerOf(L, 2)));
    return 0;
}

int lua_kel_spx_SPX_Sprite_addLoadedDataEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const Hold hold = oneFunction(L, "lua_kel_spx_SPX_Sprite_addLoadedDataEventHandler",
                                  "kel.SPX_Sprite:addLoadedDataEventHandler", &sprite);
    sprite->addLoadedDataEventHandler(spriteCallback(hold));
    return 0;
}

int lua_kel_spx_SPX_Sprite_addLoadedImageEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const Hold hold = oneFunction(L, "lua_kel_spx_SPX_Sprite_addLoadedImageEventHandler",
                                  "kel.SPX_Sprite:addLoadedImageEventHandler", &sprite);
    sprite->addLoadedImageEventHandler(spriteCallback(hold));
    return 0;
}

int lua_kel_spx_SPX_Sprite_addEachFrameEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const Hold hold = oneFunction(L, "lua_kel_spx_SPX_Sprite_addEachFrameEventHandler",
                                  "kel.SPX_Sprite:addEachFrameEventHandler", &sprite);
    sprite->addEachFrameEventHandler([hold](SPX_Sprite* target, float seconds) {
        if (gx::LuaStack* stack = hold->stack()) {
            pushSprite(stack, target);
            stack->pushFloat(seconds);
            stack->executeFunctionByHandler(hold->handler(), 2);
        }
    });
    return 0;
}

int lua_kel_spx_SPX_Sprite_addTouchEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const Hold hold = oneFunction(L, "lua_kel_spx_SPX_Sprite_addTouchEventHandler",
                                  "kel.SPX_Sprite:addTouchEventHandler", &sprite);
    sprite->addTouchEventHandler(
        [hold](SPX_Sprite* target, const gx::Vec2& location, const std::string& phase) {
            if (gx::LuaStack* stack = hold->stack()) {
                pushSprite(stack, target);
                // The location counts as one value, so with the sprite and the phase the call has
                // three arguments.
                gx::vec2_to_luaval(stack->getLuaState(), location);
                stack->pushString(phase.c_str(), static_cast<int>(phase.size()));
                stack->executeFunctionByHandler(hold->handler(), 3);
            }
        });
    return 0;
}

const gx::LuaFunction kSprite[] = {
    gx::LuaFunction("addFrameEventHandler", lua_kel_spx_SPX_Sprite_addFrameEventHandler),
    gx::LuaFunction("addClickEventHandler", lua_kel_spx_SPX_Sprite_addClickEventHandler),
    gx::LuaFunction("addLoadedDataEventHandler", lua_kel_spx_SPX_Sprite_addLoadedDataEventHandler),
    gx::LuaFunction("addLoadedImageEventHandler", lua_kel_spx_SPX_Sprite_addLoadedImageEventHandler),
    gx::LuaFunction("addEachFrameEventHandler", lua_kel_spx_SPX_Sprite_addEachFrameEventHandler),
    gx::LuaFunction("addTouchEventHandler", lua_kel_spx_SPX_Sprite_addTouchEventHandler),
};

} // namespace

// Clears the whole Lua stack at the end, so a caller must not keep values of its own on it across
// this call.
void registerKelSpxManualBindings(lua_State* L) {
    gx::LuaBinding::registerInClass(L, kSpriteType, kSprite);
    lua_settop(L, 0);
}
