/*
 * Ramps a number over the action's duration and passes each value to a callback. Starting the
 * action computes the span that update relies on, so it must come before the first update.
 */
#include "actions/ActionFloat.h"

#include <utility>

#include "base/RefPtr.h"

namespace gx {

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback) {
    auto* action = new (std::nothrow) ActionFloat();
    if (action && action->initWithDuration(duration, from, to, std::move(callback))) {
        action->autorelease();
        return action;
    }
    // Reached with null when the allocation failed; deleting null does nothing.
    delete action;
    return nullptr;
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback) {
    ActionInterval::initWithDuration(duration);
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return true;
}

ActionFloat* ActionFloat::clone() const {
    return create(_duration, _from, _to, _callback);
}

ActionFloat* ActionFloat::reverse() const {
    return create(_duration, _to, _from, _callback);
}

void ActionFloat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

void ActionFloat::update(float t) {
    // Counted back from the end, so progress 1 gives exactly the end value.
    const float value = _to - _delta * (1.0f - t);
    // An empty std::function would throw when called, so it is skipped. From 10 to 30 at progress
    // 0.25, the value is 30 - 20 * 0.75 = 15.
    if (_callback)
        _callback(value);
}

} // namespace gx
