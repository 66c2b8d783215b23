/*
 * Interval actions that turn a node to an angle or by an angle. Each has two modes, fixed at
 * initialisation by the overload used: one drives the full 3D rotation, the other only the X and Y
 * rotation skews. Starting stores the node's current angles, and updates write start plus change
 * times progress. Unlike the moves, they don't pick up changes made meanwhile: another rotation of
 * the same angles during the run is overwritten.
 */
#include "actions/ActionRotate.h"

#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"

namespace gx {

namespace {

// Reduces the start into (-360, 360) and the turn into [-180, 180].
void reduceAngle(float& start, float destination, float& difference) {
    // fmod keeps the sign of the start: 370 becomes 10 and -370 becomes -10.
    start = start > 0.0f ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    difference = destination - start;
    // Goes the short way round: from 350 to 10 the difference is -340, which becomes a turn of
    // +20.
    if (difference > 180.0f)
        difference -= 360.0f;
    if (difference < -180.0f)
        difference += 360.0f;
}

// The skews have no z, so the caller's own value is handed back in its place.
Vec3 startAngleOf(const Node* target, bool is3D, float keptZ) {
    if (is3D)
        return target->getRotation3D();
    return Vec3(target->getRotationSkewX(), target->getRotationSkewY(), keptZ);
}

void applyAngle(Node* target, bool is3D, const Vec3& start, const Vec3& change, float t) {
    if (is3D) {
        // Computed from the stored start each time, so rounding doesn't build up over the updates.
        // The sum isn't wrapped: a start of 350 with a change of 20 ends at 370.
        target->setRotation3D(Vec3(start.x + change.x * t, start.y + change.y * t, start.z + change.z * t));
    } else {
        target->setRotationSkewX(start.x + change.x * t);
        target->setRotationSkewY(start.y + change.y * t);
    }
}

} // namespace

RotateTo* RotateTo::create(float duration, float dstAngle) {
    return createAutoreleased<RotateTo>(duration, dstAngle, dstAngle);
}

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY) {
    return createAutoreleased<RotateTo>(duration, dstAngleX, dstAngleY);
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D) {
    return createAutoreleased<RotateTo>(duration, dstAngle3D);
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
    ActionInterval::initWithDuration(duration);
    _dstAngle = Vec3(dstAngleX, dstAngleY, 0.0f);
    _is3D = false;
    return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D) {
    ActionInterval::initWithDuration(duration);
    _dstAngle = dstAngle3D;
    _is3D = true;
    return true;
}

RotateTo* RotateTo::clone() const {
    // The mode chooses the overload, so the copy writes the same properties of its node. The start
    // angles aren't copied; the clone reads them from its own target.
    return _is3D ? create(_duration, _dstAngle) : create(_duration, _dstAngle.x, _dstAngle.y);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = startAngleOf(target, _is3D, _startAngle.z);
    reduceAngle(_startAngle.x, _dstAngle.x, _diffAngle.x);
    reduceAngle(_startAngle.y, _dstAngle.y, _diffAngle.y);
    // Without the 3D mode this z result is never written to the node.
    reduceAngle(_startAngle.z, _dstAngle.z, _diffAngle.z);
}

void RotateTo::update(float t) {
    if (_target)
        applyAngle(_target, _is3D, _startAngle, _diffAngle, t);
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return createAutoreleased<RotateBy>(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY) {
    return createAutoreleased<RotateBy>(duration, deltaAngleX, deltaAngleY);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
    return createAutoreleased<RotateBy>(duration, deltaAngle3D);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY) {
    ActionInterval::initWithDuration(duration);
    _deltaAngle = Vec3(deltaAngleX, deltaAngleY, 0.0f);
    _is3D = false;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D) {
    ActionInterval::initWithDuration(duration);
    _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

RotateBy* RotateBy::clone() const {
    return _is3D ? create(_duration, _deltaAngle) : create(_duration, _deltaAngle.x, _deltaAngle.y);
}

RotateBy* RotateBy::reverse() const {
    if (_is3D)
        return create(_duration, Vec3(-_deltaAngle.x, -_deltaAngle.y, -_deltaAngle.z));
    return create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The delta is used as given, without reduction, so 720 makes two full turns.
    _startAngle = startAngleOf(target, _is3D, _startAngle.z);
}

void RotateBy::update(float t) {
    if (_target)
        applyAngle(_target, _is3D, _startAngle, _deltaAngle, t);
}

} // namespace gx
