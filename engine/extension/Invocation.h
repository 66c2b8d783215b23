#pragma once

#include "base/Ref.h"
#include "base/TrackedRef.h"

namespace gx {
namespace extension {

// One target and method registered for one control event bit. The target is not kept
// alive: once it is gone the invocation calls nothing.
class Invocation : public Ref {
public:
    // A method of the target, called with the sender and the event bit.
    typedef void (Ref::*Handler)(Ref* sender, int controlEvent);

    // Autoreleased.
    static Invocation* create(Ref* target, Handler action, int controlEvent);

    Invocation(Ref* target, Handler action, int controlEvent);

    // Calls the action on the target when both are set.
    void invoke(Ref* sender);

    Handler getAction() const { return _action; }
    // Null once the target is gone.
    Ref* getTarget() const { return _target.peek(); }
    int getControlEvent() const { return _controlEvent; }

private:
    Handler _action;
    TrackedRef<Ref> _target;
    int _controlEvent;
};

} // namespace extension
} // namespace gx
