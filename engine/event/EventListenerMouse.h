/*
 * Declares the mouse listener, with one public callback for each of down, up, move and scroll.
 */
#pragma once

#include "event/EventListener.h"

namespace gx {

class EventMouse;

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null on failure.
    static EventListenerMouse* create();

    // True even with no callback set; events that find none are ignored by the wrapper.
    bool checkAvailable() override { return true; }
    EventListenerMouse* clone() override;

    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

protected:
    EventListenerMouse() = default;
    bool init();
};

} // namespace gx
