#include "event/EventListenerCustom.h"

#include <new>

#include "base/Log.h"
#include "base/ScriptRefusal.h"
#include "event/EventCustom.h"

namespace gx {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener && listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerId,
                               const std::function<void(EventCustom*)>& callback) {
    if (isEngineKindID(listenerId)) {
        log("EventListenerCustom: \"%s\" is refused as a custom event name; the engine files a kind "
            "of its own listeners under it",
            listenerId.c_str());
        ScriptRefusal::note("\"" + listenerId +
                            "\" is the engine's name for a kind of its own events, not a "
                            "custom event name");
        return false;
    }
    // Set once: nothing replaces the callback afterwards, so it is called in place, without
    // a copy, even while it runs (a script that replaces its handler replaces what the
    // callback looks up, not the callback).
    if (_onCustomEvent) {
        log("EventListenerCustom: a listener is made once; make another");
        return false;
    }
    _onCustomEvent = callback;
    auto listener = [this](Event* event) {
        if (_onCustomEvent)
            _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, listener);
}

bool EventListenerCustom::checkAvailable() {
    return EventListener::checkAvailable() && _onCustomEvent != nullptr;
}

EventListenerCustom* EventListenerCustom::clone() {
    return create(_listenerID, _onCustomEvent);
}

} // namespace gx
