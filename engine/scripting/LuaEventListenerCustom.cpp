/*
 * Passes custom events of one name to a Lua function through the script engine. create ties the
 * name to a callback that reports the listener and the event to handleEvent; the function is filed
 * in ScriptHandlerMgr by listener and type, so clone copies it separately.
 */
#include "scripting/LuaEventListenerCustom.h"

#include <new>

#include "scripting/LuaEngine.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptRefMaps.h"

namespace gx {

LuaEventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName) {
    auto* listener = new (std::nothrow) LuaEventListenerCustom();
    if (listener == nullptr)
        return nullptr;
    // The listener reports itself: its handler is looked up by its own address.
    auto callback = [listener](EventCustom* event) {
        // The event goes in as the data's value directly, with no record struct around it.
        BasicScriptData data(listener, event);
        LuaEngine::getInstance()->handleEvent(static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_CUSTOM),
                                              &data);
    };
    if (!listener->init(eventName, callback)) {
        // Nothing else owns the object before autorelease.
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

LuaEventListenerCustom* LuaEventListenerCustom::clone() {
    // The listener id serves as the event name, so the copy hears the same events.
    LuaEventListenerCustom* copy = create(_listenerID);
    if (copy == nullptr)
        return nullptr;
    constexpr auto type = ScriptHandlerMgr::HandlerType::EVENT_CUSTOM;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const int handler = handlers->getObjectHandler(this, type);
    if (handler != 0) {
        const int copied =
            ScriptRefMaps::copyFunction(LuaEngine::getInstance()->getLuaStack()->getLuaState(), handler);
        if (copied != 0)
            handlers->registerScriptHandler(copy, copied, type);
    }
    return copy;
}

} // namespace gx
