/*
 * Delivers focus changes to a callback taking the two widgets. A listener fresh from create has no
 * callback, and checkAvailable answers false until onFocusChanged is set.
 */
#include "event/EventListenerFocus.h"

#include <new>

#include "event/EventFocus.h"

namespace gx {

const std::string EventListenerFocus::LISTENER_ID = "__gx_focus_event";

EventListenerFocus::~EventListenerFocus() = default;

EventListenerFocus* EventListenerFocus::create() {
    auto* listener = new (std::nothrow) EventListenerFocus();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerFocus::init() {
    // Reads onFocusChanged at dispatch, so the callback assigned after create is the one called.
    auto listener = [this](Event* event) {
        auto* focusEvent = static_cast<EventFocus*>(event);
        // Through a copy: the callback may replace itself.
        if (const auto callback = onFocusChanged)
            callback(focusEvent->getWidgetLoseFocus(), focusEvent->getWidgetGetFocus());
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, listener);
}

bool EventListenerFocus::checkAvailable() {
    // Tests the typed callback, because the generic one is set by init whether or not this one is.
    return onFocusChanged != nullptr;
}

EventListenerFocus* EventListenerFocus::clone() {
    auto* listener = create();
    if (listener)
        listener->onFocusChanged = onFocusChanged;
    return listener;
}

} // namespace gx
