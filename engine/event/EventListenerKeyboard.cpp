/*
 * Routes a keyboard event to the press or the release callback, depending on the pressed state it
 * carries. Both callbacks start empty and are assigned after create, and the wrapper stored by
 * init looks them up at each dispatch.
 */
#include "event/EventListenerKeyboard.h"

#include <new>

namespace gx {

const std::string EventListenerKeyboard::LISTENER_ID = "__gx_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init() {
    auto listener = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // Through a copy: the callback may replace itself (a script registering its handler anew).
        const auto callback = keyboardEvent->isPressed() ? onKeyPressed : onKeyReleased;
        // With just onKeyPressed set, a release finds an empty callback and is dropped here.
        if (callback)
            callback(keyboardEvent->getKeyCode(), event);
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

bool EventListenerKeyboard::checkAvailable() {
    // One of the two is enough, since the wrapper copes with the other being empty.
    return onKeyPressed != nullptr || onKeyReleased != nullptr;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* listener = create();
    if (listener) {
        listener->onKeyPressed = onKeyPressed;
        listener->onKeyReleased = onKeyReleased;
    }
    return listener;
}

} // namespace gx
