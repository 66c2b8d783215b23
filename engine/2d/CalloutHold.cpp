#include "2d/CalloutHold.h"

#include "base/Ref.h"

namespace gx {

CalloutHold::CalloutHold(Ref* object)
    : _object(object && object->getReferenceCount() > 0 ? object : nullptr) {
    if (_object)
        _object->retain();
}

CalloutHold::~CalloutHold() {
    if (!_object)
        return;
    // The last reference: the pool releases it at the frame's end.
    if (_object->getReferenceCount() == 1)
        _object->autorelease();
    else
        _object->release();
}

} // namespace gx
