/*
 * Plays an inner action from its end to its start by handing it mirrored progress: create passes a
 * clone to initWithAction, which checks it and takes over its duration, and start, update and stop
 * are then forwarded to it.
 */
#include "actions/ReverseTime.h"

#include "base/Log.h"

namespace gx {

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    auto* reverseTime = new (std::nothrow) ReverseTime();
    if (reverseTime && action && reverseTime->initWithAction(action->clone())) {
        reverseTime->autorelease();
        return reverseTime;
    }
    delete reverseTime;
    return nullptr;
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
    if (!action || action == _other.get()) {
        log("ReverseTime::initWithAction error: action is null or action equal to _other");
        return false;
    }
    if (holdWouldCloseLoop(this, action)) {
        log("ReverseTime::initWithAction: the action holds this one, a cycle");
        return false;
    }
    if (!mayHoldInner(action, "ReverseTime::initWithAction"))
        return false;
    initWithDuration(action->getDuration());
    _other.reset(action);
    return true;
}

void ReverseTime::listHolds(std::vector<const Ref*>& holds) const {
    ActionInterval::listHolds(holds);
    if (_other)
        holds.push_back(_other.get());
}

ReverseTime* ReverseTime::clone() const {
    return _other ? create(_other->clone()) : nullptr;
}

// Backwards played backwards is the forward action, so a bare clone is handed out with no wrapper.
FiniteTimeAction* ReverseTime::reverse() const {
    return _other ? _other->clone() : nullptr;
}

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startInner(_other.get(), target);
}

void ReverseTime::stop() {
    _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    // At t = 0.25 the inner action is put at 0.75, and at t = 1 it is back at 0.
    _other->update(1.0f - t);
}

} // namespace gx
