#pragma once

#include "event/EventListenerAcceleration.h"

namespace gx {

// An acceleration listener whose readings go to the script function attached to it under
// handler type 36: the event, then x, y, z and the time stamp.
class LuaEventListenerAcceleration : public EventListenerAcceleration {
public:
    // Autoreleased; null when it cannot be made.
    static LuaEventListenerAcceleration* create();
    // A new listener calling the same script function under its own handler id.
    LuaEventListenerAcceleration* clone() override;

protected:
    LuaEventListenerAcceleration() = default;
};

} // namespace gx
