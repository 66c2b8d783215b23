/*
 * Moves a node along a line while adding parabolic hops to its height. Starting records the node's
 * position, and each update computes the offset from there for the given progress. JumpTo reuses
 * all of this and only works out the distance when it starts, because the start position is
 * unknown before.
 */
#include "actions/ActionJump.h"

#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"
#include "base/Log.h"

namespace gx {

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, position, height, jumps);
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    if (jumps < 0) {
        log("JumpBy::initWithDuration error: Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const {
    return create(_duration, _delta, _height, _jumps);
}

// The height keeps its sign, so the way back still hops upward.
JumpBy* JumpBy::reverse() const {
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target)
        return;
    // The fraction of the current hop. With 2 jumps and height 100, t = 0.25 gives 0.5 and a peak
    // of 100; t = 0.5 and t = 1 give 0, on the line.
    const float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * t;
    const float x = _delta.x * t;
    // Movement made by others since the last update shifts the start, so it is kept, not
    // overwritten.
    _startPosition += _target->getPosition() - _previousPosition;
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    if (jumps < 0) {
        log("JumpTo::initWithDuration error:Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpTo* JumpTo::clone() const {
    return create(_duration, _endPosition, _height, _jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    _delta = _endPosition - _startPosition;
}

} // namespace gx
