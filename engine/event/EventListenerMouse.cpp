/*
 * Routes a mouse event to one of four callbacks by its type. The wrapper stored by init picks the
 * callback at dispatch time, so the public members can be assigned or changed after create. An
 * event whose callback is empty is dropped.
 */
#include "event/EventListenerMouse.h"

#include <new>

#include "event/EventMouse.h"

namespace gx {

const std::string EventListenerMouse::LISTENER_ID = "__gx_mouse";

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerMouse::init() {
    auto listener = [this](Event* event) {
        auto* mouseEvent = static_cast<EventMouse*>(event);
        // Points at the member, so that the function object is copied only once it is known to be
        // set. It stays null for a type without a callback, such as MOUSE_NONE.
        const std::function<void(EventMouse*)>* callback = nullptr;
        switch (mouseEvent->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            callback = &onMouseDown;
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            callback = &onMouseUp;
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            callback = &onMouseMove;
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            callback = &onMouseScroll;
            break;
        default:
            break;
        }
        // Through a copy: the callback may replace itself.
        if (callback && *callback) {
            const std::function<void(EventMouse*)> copy = *callback;
            copy(mouseEvent);
        }
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, listener);
}

// Starts from a fresh listener, so the copy is enabled and unregistered whatever the state of this
// one.
EventListenerMouse* EventListenerMouse::clone() {
    auto* listener = create();
    if (listener) {
        listener->onMouseDown = onMouseDown;
        listener->onMouseUp = onMouseUp;
        listener->onMouseMove = onMouseMove;
        listener->onMouseScroll = onMouseScroll;
    }
    return listener;
}

} // namespace gx
