/*
 * Moves a node along a cubic curve by evaluating offsets from a start position on each update. The
 * relative form uses its points as given, while the absolute form turns its points into offsets
 * when it starts and then shares the same update. Both therefore need startWithTarget before
 * update.
 */
#include "actions/ActionBezier.h"

#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace gx {

namespace {

float bezierAt(float a, float b, float c, float d, float t) {
    // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    return std::pow(1.0f - t, 3.0f) * a + 3.0f * t * std::pow(1.0f - t, 2.0f) * b +
           3.0f * std::pow(t, 2.0f) * (1.0f - t) * c + std::pow(t, 3.0f) * d;
}

} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const {
    return create(_duration, _config);
}

BezierBy* BezierBy::reverse() const {
    BezierConfig reversed;
    reversed.endPosition = -_config.endPosition;
    // The control points swap places and are measured from the old end. With end 100 and controls
    // 20 and 80 on one axis, the reverse has end -100 and controls -20 and -80.
    reversed.controlPoint1 = _config.controlPoint2 - _config.endPosition;
    reversed.controlPoint2 = _config.controlPoint1 - _config.endPosition;
    return create(_duration, reversed);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float t) {
    if (!_target)
        return;
    const float x =
        bezierAt(0.0f, _config.controlPoint1.x, _config.controlPoint2.x, _config.endPosition.x, t);
    const float y =
        bezierAt(0.0f, _config.controlPoint1.y, _config.controlPoint2.y, _config.endPosition.y, t);
    // Whatever moved the node since the last update shifts the start: written at (10, 0) and found
    // at (10, 5), it moves the whole curve up by 5.
    _startPosition += _target->getPosition() - _previousPosition;
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const {
    return create(_duration, _toConfig);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // The base call above must come first, as it sets _startPosition. _toConfig stays absolute, so
    // a clone or a later start works from the original points.
    _config.endPosition = _toConfig.endPosition - _startPosition;
    _config.controlPoint1 = _toConfig.controlPoint1 - _startPosition;
    _config.controlPoint2 = _toConfig.controlPoint2 - _startPosition;
}

} // namespace gx
