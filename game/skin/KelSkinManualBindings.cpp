/*
 * Bridges Lua functions into C++ callbacks for the skin node, the preloader and the effect. A
 * binding that takes a function wraps it through handlerAt in a shared hold and captures that hold
 * in a lambda given to the native object; when the lambda runs, it pushes its values on the Lua
 * stack and executes the handler by id. The capture decides how long the function lives: weakly
 * held for the event listener, for one call in add and checkExistAndDownload, and as long as the
 * callback exists elsewhere. The registration at the end adds the entry tables to the script
 * classes.
 */
#include "game/skin/KelSkinManualBindings.h"

#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "game/fx/FxEffect.h"
#include "game/skin/SkinNode.h"
#include "game/skin/SkinPreloader.h"
#include "scripting/LuaBinding.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace {

// Turns the value at the index into a hold that copies of a callback can share, so one id serves
// them all. Anything but a function gives id 0, and the caller still gets a hold, never null.
std::shared_ptr<gx::ScriptFunctionHold> handlerAt(lua_State* L, int index) {
    const int id = lua_isfunction(L, index) ? gx::ScriptRefMaps::referenceFunction(L, index) : 0;
    return std::make_shared<gx::ScriptFunctionHold>(id);
}

// Gives the node two closures over one hold. The local handler ends with this function, so the
// remover's copy is then the strong one left, and resetting it turns the event callback into a
// no-op.
int lua_kel_skin_SkinNode_setEventListener(lua_State* L) {
    auto* node = gx::luaval_to_self<SkinNode>(L, "gx.SkinNode", "lua_kel_skin_SkinNode_setEventListener");
    std::shared_ptr<gx::ScriptFunctionHold> handler = handlerAt(L, 2);
    std::weak_ptr<gx::ScriptFunctionHold> weak = handler;
    // The event callback holds the id weakly: the remover alone decides when it goes.
    node->setEventListener(
        [weak](const std::string& name, const std::string& argument) {
            // The lock keeps the hold alive during the call, even when the script removes the
            // listener from inside its own handler.
            std::shared_ptr<gx::ScriptFunctionHold> held = weak.lock();
            gx::LuaStack* stack = held ? held->stack() : nullptr;
            if (!stack)
                return;
            stack->pushString(name.c_str(), static_cast<int>(name.size()));
            stack->pushString(argument.c_str(), static_cast<int>(argument.size()));
            // The count must match the values pushed above: name, then argument.
            stack->executeFunctionByHandler(held->handler(), 2);
        },
        [handler]() mutable { handler.reset(); });
    return 0;
}

// (part, bone name): a part that is the node itself or holds it (one of its parents, say) is
// an error, as the node would hold itself.
int lua_kel_skin_SkinNode_attachPart(lua_State* L) {
    // Index 1 is the object, so the script's argument 1, the part, sits at index 2; the messages
    // below count as the script does.
    auto* node = gx::luaval_to_self<SkinNode>(L, "gx.SkinNode", "lua_kel_skin_SkinNode_attachPart");
    gx::Node* part = nullptr;
    tolua_Error error{};
    if (!gx::luaval_to_object(L, 2, "gx.Node", &part, &error))
        return gx::bindingArgumentError(L, "lua_kel_skin_SkinNode_attachPart", &error);
    std::string bone;
    if (!gx::luaval_to_std_string(L, 3, &bone, "lua_kel_skin_SkinNode_attachPart"))
        return gx::bindingArgumentError(L, "lua_kel_skin_SkinNode_attachPart", nullptr);
    if (part == nullptr)
        return gx::bindingNullArgument(L, "gx.SkinNode:attachPart", 1, "part", "gx.Node");
    if (!node->attachPart(part, bone))
        return luaL_error(L, "gx.SkinNode:attachPart: argument 1 ('part') is the node itself or one of its "
                             "parents; a node cannot hold itself");
    return 0;
}

// Takes a list of paths and a progress function, which gets the two numbers of each report, done
// and count.
int lua_kel_skin_SkinPreloader_preload(lua_State* L) {
    auto* preloader =
        gx::luaval_to_self<SkinPreloader>(L, "gx.SkinPreloader", "lua_kel_skin_SkinPreloader_preload");
    std::vector<std::string> paths;
    if (!gx::luaval_to_std_vector_string(L, 2, &paths, "lua_kel_skin_SkinPreloader_preload"))
        return gx::bindingArgumentError(L, "lua_kel_skin_SkinPreloader_preload", nullptr);
    std::shared_ptr<gx::ScriptFunctionHold> handler = handlerAt(L, 3);
    // Kept until the preloader drops the callback after its last report.
    preloader->preload(paths, [handler](int done, int count) {
        if (gx::LuaStack* stack = handler->stack()) {
            stack->pushInt(done);
            stack->pushInt(count);
            stack->executeFunctionByHandler(handler->handler(), 2);
        }
    });
    return 0;
}

// Takes a path and a function that is called without arguments and then let go.
int lua_kel_skin_SkinPreloader_add(lua_State* L) {
    auto* preloader =
        gx::luaval_to_self<SkinPreloader>(L, "gx.SkinPreloader", "lua_kel_skin_SkinPreloader_add");
    std::string path;
    if (!gx::luaval_to_std_string(L, 2, &path, "lua_kel_skin_SkinPreloader_add"))
        return gx::bindingArgumentError(L, "lua_kel_skin_SkinPreloader_add", nullptr);
    std::shared_ptr<gx::ScriptFunctionHold> handler = handlerAt(L, 3);
    preloader->add(path, [handler]() mutable {
        if (!handler)
            return;
        // Moving the hold out first empties the capture, so a second call, even one made from
        // inside the handler, returns above. The local keeps the function alive until the handler
        // has returned, even if the callback is destroyed meanwhile.
        std::shared_ptr<gx::ScriptFunctionHold> once = std::move(handler);
        if (gx::LuaStack* stack = once->stack())
            stack->executeFunctionByHandler(once->handler(), 0);
    });
    return 0;
}

// The effect keeps one callback per key frame and one of each other kind: the callback holds
// its function, so one replaced, or gone with the effect, lets go of it. It calls its handler
// each time it runs, while the script engine lives.
gx::fx::FxEffect::Callback effectCallback(std::shared_ptr<gx::ScriptFunctionHold> handler) {
    // The capture is left in place, unlike in the one-shot callbacks, so the next run finds the
    // handler again.
    return [handler] {
        if (gx::LuaStack* stack = handler->stack())
            stack->executeFunctionByHandler(handler->handler(), 0);
    };
}

int lua_kel_skin_FxEffect_insertCallBack(lua_State* L) {
    auto* effect =
        gx::luaval_to_self<gx::fx::FxEffect>(L, "gx.FxEffect", "lua_kel_skin_FxEffect_insertCallBack");
    int frame = 0;
    if (!gx::luaval_to_int32(L, 2, &frame, "lua_kel_skin_FxEffect_insertCallBack"))
        return gx::bindingArgumentError(L, "lua_kel_skin_FxEffect_insertCallBack", nullptr);
    // A value that is not a function still installs a callback, one with id 0, in place of the
    // frame's earlier one.
    effect->insertCallBack(frame, effectCallback(handlerAt(L, 3)));
    return 0;
}

int lua_kel_skin_FxEffect_setEndCallBack(lua_State* L) {
    auto* effect =
        gx::luaval_to_self<gx::fx::FxEffect>(L, "gx.FxEffect", "lua_kel_skin_FxEffect_setEndCallBack");
    effect->setEndCallBack(effectCallback(handlerAt(L, 2)));
    return 0;
}

// Has its own lambda instead of effectCallback because the handler gets one value, the shake
// strength.
int lua_kel_skin_FxEffect_setShakeCallBack(lua_State* L) {
    auto* effect =
        gx::luaval_to_self<gx::fx::FxEffect>(L, "gx.FxEffect", "lua_kel_skin_FxEffect_setShakeCallBack");
    std::shared_ptr<gx::ScriptFunctionHold> handler = handlerAt(L, 2);
    effect->setShakeCallBack([handler](float strength) {
        if (gx::LuaStack* stack = handler->stack()) {
            stack->pushFloat(strength);
            stack->executeFunctionByHandler(handler->handler(), 1);
        }
    });
    return 0;
}

// Static: argument 1 is the class. The function is called once and then released.
int lua_kel_skin_FxEffect_checkExistAndDownload(lua_State* L) {
    std::string path;
    if (!gx::luaval_to_std_string(L, 2, &path, "lua_kel_skin_FxEffect_checkExistAndDownload"))
        return gx::bindingArgumentError(L, "lua_kel_skin_FxEffect_checkExistAndDownload", nullptr);
    std::shared_ptr<gx::ScriptFunctionHold> handler = handlerAt(L, 3);
    gx::fx::FxEffect::checkExistAndDownload(path, [handler](bool present) mutable {
        if (!handler)
            return;
        // As in add, the hold leaves the capture before the call, so the handler runs once with
        // the result and is then let go.
        std::shared_ptr<gx::ScriptFunctionHold> once = std::move(handler);
        if (gx::LuaStack* stack = once->stack()) {
            stack->pushBoolean(present);
            stack->executeFunctionByHandler(once->handler(), 1);
        }
    });
    return 0;
}

// The entry checks the object and the count with the generated bindings' texts; a function
// argument that is not a function stands for no handler, as everywhere else.
const gx::LuaFunction kFxEffect[] = {
    gx::LuaFunction("checkExistAndDownload", lua_kel_skin_FxEffect_checkExistAndDownload)
        .onTable()
        .count(2, "gx.FxEffect:checkExistAndDownload", gx::LuaCountText::N2),
    gx::LuaFunction("insertCallBack", lua_kel_skin_FxEffect_insertCallBack)
        .object("cobj", "lua_kel_skin_FxEffect_insertCallBack")
        .count(2, "gx.FxEffect:insertCallBack", gx::LuaCountText::N2),
    gx::LuaFunction("setEndCallBack", lua_kel_skin_FxEffect_setEndCallBack)
        .object("cobj", "lua_kel_skin_FxEffect_setEndCallBack")
        .count(1, "gx.FxEffect:setEndCallBack", gx::LuaCountText::N2),
    gx::LuaFunction("setShakeCallBack", lua_kel_skin_FxEffect_setShakeCallBack)
        .object("cobj", "lua_kel_skin_FxEffect_setShakeCallBack")
        .count(1, "gx.FxEffect:setShakeCallBack", gx::LuaCountText::N2),
};

// The counts leave out the object at index 1: attachPart has a count of 2 and reads indexes 2 and
// 3.
const gx::LuaFunction kSkinNode[] = {
    gx::LuaFunction("setEventListener", lua_kel_skin_SkinNode_setEventListener)
        .object("cobj", "lua_kel_skin_SkinNode_setEventListener")
        .count(1, "gx.SkinNode:setEventListener", gx::LuaCountText::N2),
    gx::LuaFunction("attachPart", lua_kel_skin_SkinNode_attachPart)
        .object("cobj", "lua_kel_skin_SkinNode_attachPart")
        .count(2, "gx.SkinNode:attachPart", gx::LuaCountText::N2),
};

const gx::LuaFunction kSkinPreloader[] = {
    gx::LuaFunction("preload", lua_kel_skin_SkinPreloader_preload)
        .object("cobj", "lua_kel_skin_SkinPreloader_preload")
        .count(2, "gx.SkinPreloader:preload", gx::LuaCountText::N2),
    gx::LuaFunction("add", lua_kel_skin_SkinPreloader_add)
        .object("cobj", "lua_kel_skin_SkinPreloader_add")
        .count(2, "gx.SkinPreloader:add", gx::LuaCountText::N2),
};

} // namespace

// Adds each table to the class whose name its object functions pass to luaval_to_self; a name
// changed on one side must change on the other.
void registerKelSkinManualBindings(lua_State* L) {
    gx::LuaBinding::registerInClass(L, "gx.SkinNode", kSkinNode);
    gx::LuaBinding::registerInClass(L, "gx.SkinPreloader", kSkinPreloader);
    gx::LuaBinding::registerInClass(L, "gx.FxEffect", kFxEffect);
    // Empties the whole Lua stack, values of the caller included.
    lua_settop(L, 0);
}
