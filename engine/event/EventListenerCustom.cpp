#include "event/EventListenerCustom.h"

#include <new>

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
    _onCustomEvent = callback;
    auto listener = [this](Event* event) {
        // Through a copy: the callback may replace itself.
        if (const auto callback = _onCustomEvent)
            callback(static_cast<EventCustom*>(event));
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
