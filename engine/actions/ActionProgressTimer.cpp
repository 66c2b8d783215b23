/*
 * Interval actions that drive a progress timer's percentage in a straight line between two values.
 * One reads its first value from the timer when it starts, the other is given both. The node's
 * type is checked at start, where a mismatch is logged, and again on each update, where it is
 * passed over silently.
 */
#include "actions/ActionProgressTimer.h"

#include <new>

#include "2d/ProgressTimer.h"
#include "base/Log.h"

namespace gx {

namespace {

// The cast also yields null for a null target, so an update without a target does nothing.
void showPercentage(Node* target, float percentage) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target))
        timer->setPercentage(percentage);
}

// The target as a progress timer; null, with a log line, for another node.
ProgressTimer* timerOf(Node* target, const char* call) {
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    if (timer == nullptr && target != nullptr)
        log("%s: the target is not a progress timer; it is left alone", call);
    return timer;
}

} // namespace

ProgressTo* ProgressTo::create(float duration, float percentage) {
    auto* action = new (std::nothrow) ProgressTo();
    if (action && action->initWithDuration(duration, percentage)) {
        action->autorelease();
        return action;
    }
    // Reached with null when the allocation failed, which delete accepts, or with an action whose
    // initialisation was refused.
    delete action;
    return nullptr;
}

bool ProgressTo::initWithDuration(float duration, float percentage) {
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _to = percentage;
    return true;
}

ProgressTo* ProgressTo::clone() const {
    return create(_duration, _to);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // For another kind of node _from keeps its old value, which goes unseen because the updates
    // skip that node.
    if (auto* timer = timerOf(target, "ProgressTo::startWithTarget"))
        _from = timer->getPercentage();
}

void ProgressTo::update(float t) {
    // From 20 to 80, progress 0.25 shows 35.
    showPercentage(_target, _from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* action = new (std::nothrow) ProgressFromTo();
    if (action && action->initWithDuration(duration, fromPercentage, toPercentage)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(_duration, _from, _to);
}

ProgressFromTo* ProgressFromTo::reverse() const {
    return create(_duration, _to, _from);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Called only for its log line: both ends are already known, so nothing is read from the
    // timer.
    timerOf(target, "ProgressFromTo::startWithTarget");
}

void ProgressFromTo::update(float t) {
    showPercentage(_target, _from + (_to - _from) * t);
}

} // namespace gx
