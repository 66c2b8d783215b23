/*
 * Builds autoreleased records that tie one target's method to one control event, and calls the
 * method only while the target still exists.
 */
#include "extension/Invocation.h"

#include <new>

namespace gx {
namespace extension {

Invocation* Invocation::create(Ref* target, Handler action, int controlEvent) {
    auto* invocation = new (std::nothrow) Invocation(target, action, controlEvent);
    if (invocation)
        invocation->autorelease();
    return invocation;
}

Invocation::Invocation(Ref* target, Handler action, int controlEvent)
    : _action(action), _target(target), _controlEvent(controlEvent) {}

void Invocation::invoke(Ref* sender) {
    // Read once, so the test and the call use the same pointer.
    Ref* target = _target.get();
    if (target && _action)
        (target->*_action)(sender, _controlEvent);
}

} // namespace extension
} // namespace gx
