/*
 * Pairs a successful FrameHold::take with one letGo; a refused object is stored as null.
 */
#include "2d/CalloutHold.h"

#include "base/FrameHold.h"

namespace gx {

CalloutHold::CalloutHold(Ref* object) : _object(FrameHold::take(object) ? object : nullptr) {}

CalloutHold::~CalloutHold() {
    if (_object)
        FrameHold::letGo(_object);
}

} // namespace gx
