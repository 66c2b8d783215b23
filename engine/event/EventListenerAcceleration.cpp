/*
 * Wraps a typed acceleration callback in the generic one that the base class stores. On dispatch
 * the wrapper casts the event and passes on its acceleration together with the event itself.
 */
#include "event/EventListenerAcceleration.h"

#include <new>

#include "event/EventAcceleration.h"

namespace gx {

const std::string EventListenerAcceleration::LISTENER_ID = "__gx_acceleration";

EventListenerAcceleration::~EventListenerAcceleration() = default;

EventListenerAcceleration*
EventListenerAcceleration::create(const std::function<void(Acceleration*, Event*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener && listener->init(callback)) {
        listener->autorelease();
        return listener;
    }
    // Reached with null when the allocation failed, which delete accepts.
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    // Captures a raw this, so the wrapper may run only while the listener is alive.
    auto listener = [this](Event* event) {
        // A listener whose callback was emptied after registration stays silent.
        // Through a copy: the callback may replace itself.
        if (const auto callback = onAccelerationEvent)
            callback(static_cast<EventAcceleration*>(event)->getAcceleration(), event);
    };
    if (EventListener::init(Type::ACCELERATION, LISTENER_ID, listener)) {
        onAccelerationEvent = callback;
        return true;
    }
    return false;
}

EventListenerAcceleration* EventListenerAcceleration::clone() {
    // Carries over the callback alone; the registration state, priority and node start from their
    // defaults.
    return create(onAccelerationEvent);
}

} // namespace gx
