/*
 * Declares the keyboard listener, with separate public callbacks for press and release that are
 * assigned after create.
 */
#pragma once

#include "event/EventKeyboard.h"
#include "event/EventListener.h"

namespace gx {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null on failure.
    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Either one may stay empty, but checkAvailable needs at least one.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

} // namespace gx
