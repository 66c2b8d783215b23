/*
 * Moves references between callers and the release pool: take refuses null and dying objects, keep
 * builds on it, and autorelease defers a release.
 */
#include "base/FrameHold.h"

#include "base/Ref.h"

namespace gx {

bool FrameHold::isBeingDestroyed(const Ref* object) {
    return object->getReferenceCount() == 0;
}

bool FrameHold::take(Ref* object) {
    if (object == nullptr || isBeingDestroyed(object))
        return false;
    object->retain();
    return true;
}

bool FrameHold::keep(Ref* object) {
    if (!take(object))
        return false;
    object->autorelease();
    return true;
}

void FrameHold::keepTaken(Ref* object) {
    object->autorelease();
}

void FrameHold::letGo(Ref* object) {
    // With a count of 1, release would destroy the object at once.
    if (object->getReferenceCount() > 1)
        object->release();
    else
        object->autorelease();
}

} // namespace gx
