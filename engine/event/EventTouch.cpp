/*
 * Builds a touch event with room reserved for MAX_TOUCHES pointers.
 */
#include "event/EventTouch.h"

namespace gx {

EventTouch::EventTouch() : Event(Type::TOUCH) {
    _touches.reserve(MAX_TOUCHES);
}

} // namespace gx
