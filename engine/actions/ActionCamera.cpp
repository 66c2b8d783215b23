/*
 * Turns an eye, a centre and an up vector into an additional transform on the target node. Any
 * change of the three goes through updateTransform, which rebuilds the whole matrix. The orbit
 * form works out an eye position from a radius and two angles on each update and hands it to
 * setEye, so it shares that path. Its starting angles are settled in startWithTarget, which has to
 * run before update.
 */
#include "actions/ActionCamera.h"

#include <cfloat>
#include <cmath>

#include "2d/Node.h"
#include "base/RefPtr.h"
#include "actions/ReverseTime.h"
#include "math/Mat4.h"
#include "math/MathConstants.h"

namespace gx {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

} // namespace

// The eye starts a tiny step from the centre, not on it, because a look-at matrix needs a
// direction to look in.
ActionCamera::ActionCamera() : _eye(0.0f, 0.0f, FLT_EPSILON), _up(0.0f, 1.0f, 0.0f) {}

void ActionCamera::setEye(const Vec3& eye) {
    _eye = eye;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z) {
    setEye(Vec3(x, y, z));
}

void ActionCamera::setCenter(const Vec3& center) {
    _center = center;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& up) {
    _up = up;
    updateTransform();
}

ActionCamera* ActionCamera::clone() const {
    auto* action = new ActionCamera();
    action->autorelease();
    return action;
}

ActionInterval* ActionCamera::reverse() const {
    return ReverseTime::create(const_cast<ActionCamera*>(this));
}

void ActionCamera::updateTransform() {
    if (!_target)
        return;
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);
    const Vec2 anchor = _target->getAnchorPointInPoints();
    const bool needsTranslation = anchor.x != 0.0f || anchor.y != 0.0f;
    Mat4 mv = Mat4::IDENTITY;
    // The look-at matrix is placed between a move by the anchor and the opposite move, so that it
    // acts about the anchor point. For an anchor of (0, 0) both moves would be identities and are
    // left out.
    if (needsTranslation) {
        Mat4 t;
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &t);
        mv.multiply(t);
    }
    mv.multiply(lookAt);
    if (needsTranslation) {
        Mat4 t;
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &t);
        mv.multiply(t);
    }
    _target->setAdditionalTransform(&mv);
}

// OrbitCamera

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ,
                                 float deltaAngleZ, float angleX, float deltaAngleX) {
    return createAutoreleased<OrbitCamera>(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX,
                                           deltaAngleX);
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                   float deltaAngleZ, float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(duration);
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // Only the changes are converted here. The starting radius and angles may still be NaN, so
    // startWithTarget converts the angles once they are known.
    _radDeltaZ = deltaAngleZ * kDegToRad;
    _radDeltaX = deltaAngleX * kDegToRad;
    return true;
}

void OrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
    const float x = _eye.x - _center.x;
    const float y = _eye.y - _center.y;
    const float z = _eye.z - _center.z;
    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // Both lengths serve as divisors below, so a zero becomes FLT_EPSILON. The default eye (0, 0,
    // FLT_EPSILON) about a zero centre gives zenith acos(1) = 0, azimuth 0 and radius 1. Since
    // asin covers only -90 to 90 degrees, a negative x is mirrored through kPi: x = -1, y = 0
    // gives an azimuth of kPi.
    if (s == 0.0f)
        s = FLT_EPSILON;
    if (r == 0.0f)
        r = FLT_EPSILON;
    *zenith = std::acos(z / r);
    *azimuth = x < 0.0f ? kPi - std::asin(y / s) : std::asin(y / s);
    *newRadius = r / FLT_EPSILON;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionCamera::startWithTarget(target);
    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    // A NaN is replaced in the field itself, so a later start or a clone made after this one uses
    // the value found here.
    if (std::isnan(_radius))
        _radius = r;
    if (std::isnan(_angleZ))
        _angleZ = zenith * kRadToDeg;
    if (std::isnan(_angleX))
        _angleX = azimuth * kRadToDeg;
    _radZ = _angleZ * kDegToRad;
    _radX = _angleX * kDegToRad;
}

void OrbitCamera::update(float t) {
    // With radius 1, angleZ 0, deltaAngleZ 180 and the other values 0, t = 0.5 gives a zenith of
    // 90 degrees and puts the eye FLT_EPSILON from the centre along x.
    const float r = (_radius + _deltaRadius * t) * FLT_EPSILON;
    const float za = _radZ + _radDeltaZ * t;
    const float xa = _radX + _radDeltaX * t;
    const float i = std::sin(za) * std::cos(xa) * r + _center.x;
    const float j = std::sin(za) * std::sin(xa) * r + _center.y;
    const float k = std::cos(za) * r + _center.z;
    setEye(i, j, k);
}

} // namespace gx
