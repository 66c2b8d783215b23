/*
 * Moves a node's three scale axes in a straight line from their values at start to an end value.
 * startWithTarget reads the node and works out one delta per axis, and update then writes start
 * plus delta times t. ScaleBy shares the fields and update of ScaleTo but keeps factors in the end
 * fields, so it only has to replace the deltas at start.
 */
#include "actions/ActionScale.h"

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace gx {

ScaleTo* ScaleTo::create(float duration, float s) {
    return createAutoreleased<ScaleTo>(duration, s, s, s);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    // The z axis is driven to 1, not left alone: a node whose z scale is 2 ends at 1.
    return createAutoreleased<ScaleTo>(duration, sx, sy, 1.0f);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
    return createAutoreleased<ScaleTo>(duration, sx, sy, sz);
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
    ActionInterval::initWithDuration(duration);
    _endScaleX = sx;
    _endScaleY = sy;
    _endScaleZ = sz;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    // Only the settings are passed on; the copy reads its own start scales when it is started.
    return create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
    if (!_target)
        return;
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

ScaleBy* ScaleBy::create(float duration, float s) {
    return createAutoreleased<ScaleBy>(duration, s, s, s);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    // Here the 1 is a factor, so z keeps whatever scale the node has.
    return createAutoreleased<ScaleBy>(duration, sx, sy, 1.0f);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
    return createAutoreleased<ScaleBy>(duration, sx, sy, sz);
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleBy* ScaleBy::reverse() const {
    // Reciprocal factors undo the growth: a factor of 4 takes scale 2 to 8, and its reverse of
    // 0.25 takes 8 back to 2.
    return create(_duration, 1.0f / _endScaleX, 1.0f / _endScaleY, 1.0f / _endScaleZ);
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call must come first: it reads the start scales used below and also writes deltas
    // that treat the factors as end scales, which the next lines replace. From scale 2 with factor
    // 3 the delta is 2 * 3 - 2 = 4, so t = 0.5 gives 4 and t = 1 gives 6.
    ScaleTo::startWithTarget(target);
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

} // namespace gx
