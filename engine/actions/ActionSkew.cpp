/*
 * Skews a node linearly from a reduced start angle, with update adding delta times t on each axis.
 * SkewTo picks its deltas at start by the shorter way, while SkewBy lets that run and then puts
 * its own full deltas in place.
 */
#include "actions/ActionSkew.h"

#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace gx {

namespace {

// fmod keeps the sign of the start, so 200 reduced by 180 is 20 and -200 is -20.
float reduceStart(float start, float by) {
    return start > 0.0f ? std::fmod(start, by) : std::fmod(start, -by);
}

// Corrects by one turn at most: 270 becomes -90, -270 becomes 90, and exactly 180 or -180 stays as
// it is.
float shorterWay(float delta) {
    if (delta > 180.0f)
        delta -= 360.0f;
    if (delta < -180.0f)
        delta += 360.0f;
    return delta;
}

} // namespace

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    return createAutoreleased<SkewTo>(duration, skewX, skewY);
}

bool SkewTo::initWithDuration(float duration, float skewX, float skewY) {
    ActionInterval::initWithDuration(duration);
    _endSkewX = skewX;
    _endSkewY = skewY;
    return true;
}

SkewTo* SkewTo::clone() const {
    return create(_duration, _endSkewX, _endSkewY);
}

// The x skew is reduced by 180 and the y skew by 360: the two axes were never alike.
void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startSkewX = reduceStart(target->getSkewX(), 180.0f);
    _deltaX = shorterWay(_endSkewX - _startSkewX);
    _startSkewY = reduceStart(target->getSkewY(), 360.0f);
    _deltaY = shorterWay(_endSkewY - _startSkewY);
}

void SkewTo::update(float t) {
    if (!_target)
        return;
    _target->setSkewX(_startSkewX + _deltaX * t);
    _target->setSkewY(_startSkewY + _deltaY * t);
}

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    return createAutoreleased<SkewBy>(duration, deltaSkewX, deltaSkewY);
}

bool SkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY) {
    SkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY);
    // Kept apart from the end skews, which startWithTarget overwrites; clone and reverse need the
    // deltas as given.
    _skewX = deltaSkewX;
    _skewY = deltaSkewY;
    return true;
}

SkewBy* SkewBy::clone() const {
    return create(_duration, _skewX, _skewY);
}

SkewBy* SkewBy::reverse() const {
    return create(_duration, -_skewX, -_skewY);
}

void SkewBy::startWithTarget(Node* target) {
    // Must run before the lines below, as it sets the start skews and also shortened deltas that
    // they overwrite. A delta of 270 is therefore turned in full, not as -90.
    SkewTo::startWithTarget(target);
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

} // namespace gx
