/*
 * Scales time for an inner interval action. It keeps no clock of its own: step multiplies the
 * frame's time and passes it on, and isDone asks the inner action. The factor is read at each
 * step, so setSpeed takes effect from the next one, also in the middle of a run.
 */
#include "actions/Speed.h"

#include "actions/ActionInterval.h"
#include "base/Log.h"

namespace gx {

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* result = new (std::nothrow) Speed();
    if (result && result->initWithAction(action, speed)) {
        result->autorelease();
        return result;
    }
    delete result;
    return nullptr;
}

Speed::~Speed() = default;

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (!action || holdWouldCloseLoop(this, action)) {
        log("Speed::initWithAction: %s",
            action ? "the action holds this one, a cycle" : "the action is null");
        return false;
    }
    if (!mayHoldInner(action, "Speed::initWithAction"))
        return false;
    _innerAction.reset(action);
    _speed = speed;
    return true;
}

ActionInterval* Speed::getInnerAction() const {
    return _innerAction.get();
}

bool Speed::setInnerAction(ActionInterval* action) {
    // The action held already is accepted as it is, without starting it again.
    if (_innerAction.get() == action)
        return true;
    if (!action || holdWouldCloseLoop(this, action)) {
        log("Speed::setInnerAction: %s",
            action ? "the action holds this one, a cycle" : "the action is null");
        return false;
    }
    if (!mayHoldInner(action, "Speed::setInnerAction"))
        return false;
    _innerAction.reset(action);
    // A target means the speed is running, so the new action has to be started before the next
    // step reaches it.
    if (_target)
        startInner(action, _target);
    return true;
}

void Speed::listHolds(std::vector<const Ref*>& holds) const {
    Action::listHolds(holds);
    if (_innerAction)
        holds.push_back(_innerAction.get());
}

Speed* Speed::clone() const {
    return _innerAction ? create(_innerAction->clone(), _speed) : nullptr;
}

Speed* Speed::reverse() const {
    // The cast gives null when the reverse is null or not an interval action; initWithAction then
    // refuses it and the result is null.
    return _innerAction ? create(dynamic_cast<ActionInterval*>(_innerAction->reverse()), _speed) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    if (!target || !_innerAction) {
        log("Speed::startWithTarget error: target(%p) or _innerAction(%p) is nullptr!",
            static_cast<void*>(target), static_cast<void*>(_innerAction.get()));
        return;
    }
    Action::startWithTarget(target);
    startInner(_innerAction.get(), target);
}

void Speed::stop() {
    if (_innerAction)
        _innerAction->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At a factor of 0.5 a frame of 0.02 seconds moves the inner action by 0.01.
    if (_target && _innerAction)
        _innerAction->step(dt * _speed);
}

bool Speed::isDone() const {
    return !_innerAction || _innerAction->isDone();
}

} // namespace gx
