/*
 * Interval actions that shift a node's 3D position, by a fixed delta or to a fixed point. Starting
 * records where the node stands; each update then writes the start plus the delta times the
 * progress. The move to a point works out its delta at start and runs the inherited update, so
 * both need startWithTarget before update.
 */
#include "actions/ActionMove.h"

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace gx {

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    return createAutoreleased<MoveBy>(duration, deltaPosition);
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
    return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const {
    return create(_duration, Vec3(-_positionDelta.x, -_positionDelta.y, -_positionDelta.z));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float t) {
    if (!_target)
        return;
    const Vec3 current = _target->getPosition3D();
    // Whatever else moved the node since the last write shifts the start too. With a delta of 100
    // from 0, x is left at 50 halfway; if another action pushes it to 53, the start becomes 3 and
    // progress 0.6 gives 63.
    _startPosition.x += current.x - _previousPosition.x;
    _startPosition.y += current.y - _previousPosition.y;
    _startPosition.z += current.z - _previousPosition.z;
    const Vec3 next(_startPosition.x + _positionDelta.x * t, _startPosition.y + _positionDelta.y * t,
                    _startPosition.z + _positionDelta.z * t);
    _target->setPosition3D(next);
    _previousPosition = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    // Depth 0 is a destination here: a node at z 5 is brought to z 0.
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    return initWithDuration(duration, Vec3(position.x, position.y, 0.0f));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _endPosition);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    const Vec3 start = target->getPosition3D();
    // Only the delta is fixed here, so outside movement during the run shifts the end point as
    // well.
    _positionDelta = Vec3(_endPosition.x - start.x, _endPosition.y - start.y, _endPosition.z - start.z);
}

} // namespace gx
