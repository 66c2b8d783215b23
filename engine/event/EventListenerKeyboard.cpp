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
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed)
                onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else {
            if (onKeyReleased)
                onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, listener);
}

bool EventListenerKeyboard::checkAvailable() {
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
