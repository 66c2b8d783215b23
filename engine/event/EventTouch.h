#pragma once

#include <vector>

#include "event/Event.h"

namespace gx {

class Touch;

// One phase of the platform's touches, in the order reported.
class EventTouch : public Event {
public:
    // The most touches tracked at once.
    static const int MAX_TOUCHES = 15;

    enum class EventCode {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    // Set by the sender before dispatching.
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }
    // Not owned; the sender appends the touches directly.
    const std::vector<Touch*>& getTouches() const { return _touches; }
    std::vector<Touch*>& getTouches() { return _touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace gx
