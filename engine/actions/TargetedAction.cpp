/*
 * Wraps an action so that it plays on a node fixed beforehand. initWithTarget checks and stores
 * both and takes over the action's duration. In startWithTarget the base is given the node this
 * action was started on, while the inner action is started on the fixed one. Progress is passed
 * through unchanged.
 */
#include "actions/TargetedAction.h"

#include "2d/Node.h"
#include "base/Log.h"

namespace gx {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    auto* targeted = new (std::nothrow) TargetedAction();
    if (targeted && targeted->initWithTarget(target, action)) {
        targeted->autorelease();
        return targeted;
    }
    delete targeted;
    return nullptr;
}

TargetedAction::~TargetedAction() = default;

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    if (!action) {
        log("TargetedAction::initWithTarget error: action is nullptr!");
        return false;
    }
    // Both the node and the action are held here, so a way back to this one from either would
    // close a ring.
    if (holdWouldCloseLoop(this, target) || holdWouldCloseLoop(this, action)) {
        log("TargetedAction::initWithTarget: the target or the action holds this action, a cycle");
        return false;
    }
    if (!mayHoldInner(action, "TargetedAction::initWithTarget"))
        return false;
    initWithDuration(action->getDuration());
    if (target)
        _forcedTarget.reset(target);
    _action.reset(action);
    return true;
}

Node* TargetedAction::getForcedTarget() const {
    return _forcedTarget.get();
}

bool TargetedAction::setForcedTarget(Node* forcedTarget) {
    if (holdWouldCloseLoop(this, forcedTarget)) {
        log("TargetedAction::setForcedTarget: the target holds this action, a cycle");
        return false;
    }
    _forcedTarget.reset(forcedTarget);
    return true;
}

void TargetedAction::listHolds(std::vector<const Ref*>& holds) const {
    ActionInterval::listHolds(holds);
    if (_action)
        holds.push_back(_action.get());
    if (_forcedTarget)
        holds.push_back(_forcedTarget.get());
}

TargetedAction* TargetedAction::clone() const {
    // The copy gets its own action but keeps the same node.
    return create(_forcedTarget.get(), _action->clone());
}

TargetedAction* TargetedAction::reverse() const {
    // Tested here, so that a missing reverse does not reach initWithTarget and its error line.
    FiniteTimeAction* reversed = _action->reverse();
    return reversed ? create(_forcedTarget.get(), reversed) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startInner(_action.get(), _forcedTarget.get());
}

void TargetedAction::stop() {
    _action->stop();
}

void TargetedAction::update(float t) {
    // Both have the same duration, so t needs no rescaling: 0.5 is the middle of either.
    _action->update(t);
}

} // namespace gx
