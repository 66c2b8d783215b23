/*
 * Copies a reading's four values into the event, which then stands alone.
 */
#include "event/EventAcceleration.h"

namespace gx {

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION) {
    _acc.x = acc.x;
    _acc.y = acc.y;
    _acc.z = acc.z;
    _acc.timestamp = acc.timestamp;
}

} // namespace gx
