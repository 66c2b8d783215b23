/*
 * Declares the listener for acceleration events, whose callback is given to create and then kept
 * in a protected member.
 */
#pragma once

#include "event/EventListener.h"

namespace gx {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null on failure.
    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);
    ~EventListenerAcceleration() override;

    // True even with an empty callback; the wrapper made by init then does nothing.
    bool checkAvailable() override { return true; }
    EventListenerAcceleration* clone() override;

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;
};

} // namespace gx
