#include "game/spx/KelSpxManualBindings.h"

#include <string>

#include <lua.hpp>

#include "scripting/LuaBinding.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "game/spx/SPX_Sprite.h"

namespace {

const char* const kSpriteType = "SPX_Sprite";

// How the invalid-object text of each operation ends.
enum class SelfEnding { None, LineBreak, FullStop };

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

int handlerOf(lua_State* L, int index) {
    return lua_isfunction(L, index) ? gx::ScriptRefMaps::referenceFunction(L, index) : 0;
}

// The stack of the running script engine, or null once it is gone.
gx::LuaStack* scriptStack(int handler) {
    if (handler == 0 || !gx::LuaEngine::hasInstance())
        return nullptr;
    return gx::LuaEngine::getInstance()->getLuaStack();
}

void pushSprite(gx::LuaStack* stack, SPX_Sprite* sprite) {
    stack->pushObject(sprite, kSpriteType);
}

// The handler id lives as long as the sprite.
void tie(SPX_Sprite* sprite, int handler) {
    if (handler != 0)
        gx::ScriptHandlerMgr::getInstance()->addCustomHandler(sprite, handler);
}

SPX_Sprite::SpriteHandler spriteCallback(int handler) {
    return [handler](SPX_Sprite* sprite) {
        if (gx::LuaStack* stack = scriptStack(handler)) {
            pushSprite(stack, sprite);
            stack->executeFunctionByHandler(handler, 1);
        }
    };
}

// One function, the only argument after the sprite.
int oneFunction(lua_State* L, const char* binding, const char* scriptName, SPX_Sprite** sprite) {
    *sprite = spriteSelf(L, binding, SelfEnding::FullStop);
    const int given = lua_gettop(L) - 1;
    if (given != 1)
        return wrongCount(L, scriptName, given, 1);
    return handlerOf(L, 2);
}

int lua_kel_spx_SPX_Sprite_addFrameEventHandler(lua_State* L) {
    SPX_Sprite* sprite = spriteSelf(L, "lua_kel_spx_SPX_Sprite_addFrameEventHandler", SelfEnding::None);
    const int given = lua_gettop(L) - 1;
    if (given != 1 && given != 3)
        return wrongCount(L, "kel.SPX_Sprite:addFrameEventHandler", given, 3);
    std::string actionName;
    int frame = -1;
    if (given == 3 &&
        (!gx::luaval_to_std_string(L, 3, &actionName, "lua_kel_spx_SPX_Sprite_addFrameEventHandler") ||
         !gx::luaval_to_int32(L, 4, &frame, "lua_kel_spx_SPX_Sprite_addFrameEventHandler")))
        return 0;
    const int handler = handlerOf(L, 2);
    sprite->addFrameEventHandler(
        [handler](SPX_Sprite* target, const std::string& action, int index) {
            if (gx::LuaStack* stack = scriptStack(handler)) {
                pushSprite(stack, target);
                stack->pushString(action.c_str(), static_cast<int>(action.size()));
                stack->pushInt(index);
                stack->executeFunctionByHandler(handler, 3);
            }
        },
        actionName, frame);
    tie(sprite, handler);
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
    const int handler = handlerOf(L, 2);
    sprite->addClickEventHandler(spriteCallback(handler));
    tie(sprite, handler);
    return 0;
}

int lua_kel_spx_SPX_Sprite_addLoadedDataEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const int handler = oneFunction(L, "lua_kel_spx_SPX_Sprite_addLoadedDataEventHandler",
                                    "kel.SPX_Sprite:addLoadedDataEventHandler", &sprite);
    sprite->addLoadedDataEventHandler(spriteCallback(handler));
    tie(sprite, handler);
    return 0;
}

int lua_kel_spx_SPX_Sprite_addLoadedImageEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const int handler = oneFunction(L, "lua_kel_spx_SPX_Sprite_addLoadedImageEventHandler",
                                    "kel.SPX_Sprite:addLoadedImageEventHandler", &sprite);
    sprite->addLoadedImageEventHandler(spriteCallback(handler));
    tie(sprite, handler);
    return 0;
}

int lua_kel_spx_SPX_Sprite_addEachFrameEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const int handler = oneFunction(L, "lua_kel_spx_SPX_Sprite_addEachFrameEventHandler",
                                    "kel.SPX_Sprite:addEachFrameEventHandler", &sprite);
    sprite->addEachFrameEventHandler([handler](SPX_Sprite* target, float seconds) {
        if (gx::LuaStack* stack = scriptStack(handler)) {
            pushSprite(stack, target);
            stack->pushFloat(seconds);
            stack->executeFunctionByHandler(handler, 2);
        }
    });
    tie(sprite, handler);
    return 0;
}

int lua_kel_spx_SPX_Sprite_addTouchEventHandler(lua_State* L) {
    SPX_Sprite* sprite = nullptr;
    const int handler = oneFunction(L, "lua_kel_spx_SPX_Sprite_addTouchEventHandler",
                                    "kel.SPX_Sprite:addTouchEventHandler", &sprite);
    sprite->addTouchEventHandler(
        [handler](SPX_Sprite* target, const gx::Vec2& location, const std::string& phase) {
            if (gx::LuaStack* stack = scriptStack(handler)) {
                pushSprite(stack, target);
                gx::vec2_to_luaval(stack->getLuaState(), location);
                stack->pushString(phase.c_str(), static_cast<int>(phase.size()));
                stack->executeFunctionByHandler(handler, 3);
            }
        });
    tie(sprite, handler);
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

void registerKelSpxManualBindings(lua_State* L) {
    gx::LuaBinding::registerInClass(L, kSpriteType, kSprite);
    lua_settop(L, 0);
}
