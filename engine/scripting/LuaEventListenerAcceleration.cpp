/*
 * Passes device acceleration readings to a Lua function through the script engine. The callback
 * built in create wraps each reading for handleEvent; the function itself sits in
 * ScriptHandlerMgr, filed by listener and handler type, so clone has to copy it separately.
 */
#include "scripting/LuaEventListenerAcceleration.h"

#include <new>

#include "scripting/LuaEngine.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptRefMaps.h"

namespace gx {

LuaEventListenerAcceleration* LuaEventListenerAcceleration::create() {
    auto* listener = new (std::nothrow) LuaEventListenerAcceleration();
    if (listener == nullptr)
        return nullptr;
    // The listener reports itself: its handler is looked up by its own address.
    auto callback = [listener](Acceleration* acc, Event* event) {
        // Both structs live in this call's frame, so what handleEvent receives is valid only until
        // it returns.
        AccelerationScriptData record{acc, event};
        BasicScriptData data(listener, &record);
        LuaEngine::getInstance()->handleEvent(
            static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_ACCELERATION), &data);
    };
    if (!listener->init(callback)) {
        // Nothing else owns the object before autorelease.
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

LuaEventListenerAcceleration* LuaEventListenerAcceleration::clone() {
    LuaEventListenerAcceleration* copy = create();
    if (copy == nullptr)
        return nullptr;
    constexpr auto type = ScriptHandlerMgr::HandlerType::EVENT_ACCELERATION;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const int handler = handlers->getObjectHandler(this, type);
    // Without a function on the source, the copy is returned with none.
    if (handler != 0) {
        const int copied =
            ScriptRefMaps::copyFunction(LuaEngine::getInstance()->getLuaStack()->getLuaState(), handler);
        if (copied != 0)
            handlers->registerScriptHandler(copy, copied, type);
    }
    return copy;
}

} // namespace gx
