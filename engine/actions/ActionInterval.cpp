/*
 * Keeps the clock of timed actions. Starting resets it, a step moves it on and hands update the
 * clamped progress, and the action is done once the elapsed time reaches the duration. The delay
 * leaves update empty and just lets the time pass.
 */
#include "actions/ActionInterval.h"

#include <cmath>

#include "base/RefPtr.h"

namespace gx {

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration;
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
}

// With duration 2 and four steps of 1, progress runs 0, 0.5, 1: the third step finishes the
// action.
void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    // fmin and fmax drop a NaN operand: 0 / 0 (an empty action's first step) gives 1.
    const float progress = std::fmax(0.0f, std::fmin(1.0f, _elapsed / _duration));
    if (!updateTakenByScript(progress))
        update(progress);
    _done = _elapsed >= _duration;
}

ExtraAction* ExtraAction::create() {
    return createAutoreleased<ExtraAction>();
}

ExtraAction* ExtraAction::clone() const {
    return create();
}

ExtraAction* ExtraAction::reverse() const {
    return create();
}

DelayTime* DelayTime::create(float duration) {
    return createAutoreleased<DelayTime>(duration);
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}

DelayTime* DelayTime::reverse() const {
    return create(_duration);
}

} // namespace gx
