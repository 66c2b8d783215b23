/*
 * Places a node in a view tilted towards the viewer, and turns it smoothly to a heading. A heading
 * is first converted to the angle that suits the squashed view, then either set at once or stored
 * as a remaining turn and a rate. The per-frame update spends that turn through the ordinary
 * rotation, which the transform reads as a turn about the vertical axis. The transform is cached
 * and rebuilt only when marked dirty.
 */
#include "game/skin/Entity3DNode.h"

#include <cmath>

#include "base/RefPtr.h"
#include "math/Mat4.h"

namespace gx {

namespace {

// The fixed tilt towards the viewer, radians.
constexpr float kEntityTilt = 0.61084723f;
constexpr float kEntityRadiansPerDegree = 0.017453292f;
constexpr float kEntityDegreesPerRadian = 57.29578f;
// The vertical squash of the tilted view, applied to the heading's tangent.
constexpr float kEntityHeadingSquash = 0.574f;

// Into -180..180 by whole turns, however many (one turn off would flip the heading).
float wrapHeading(float angle) {
    // 190 becomes -170 and 540 becomes 180; exactly 180 and -180 stay as they are.
    if (angle > 180.0f)
        return angle - std::ceil((angle - 180.0f) / 360.0f) * 360.0f;
    if (angle < -180.0f)
        return angle - std::floor((angle + 180.0f) / 360.0f) * 360.0f;
    return angle;
}

} // namespace

Entity3DNode* Entity3DNode::create() {
    return createAutoreleased<Entity3DNode>();
}

bool Entity3DNode::init() {
    scheduleUpdate();
    return true;
}

float Entity3DNode::modelHeading(float heading) {
    const float h = wrapHeading(heading);
    // The tangent has no finite value at a quarter turn, and the squash leaves these two headings
    // unchanged anyway.
    if (h == 90.0f || h == -90.0f)
        return h;
    const float converted =
        std::atan(std::tan(h * kEntityRadiansPerDegree) * kEntityHeadingSquash) * kEntityDegreesPerRadian;
    // atan only answers within -90..90, so the rear half is turned back by 180: 45 gives about
    // 29.9 and 135 about 150.1. A heading of -135 gives about 209.9, so the result can pass 180.
    return (h < -90.0f || h > 90.0f) ? converted + 180.0f : converted;
}

// Takes the angle as given, without the heading conversion, and does not cancel a turn under way.
void Entity3DNode::setRotation(float rotation) {
    Node::setRotation(rotation);
}

float Entity3DNode::getRotation() const {
    return Node::getRotation();
}

float Entity3DNode::setRotation(float heading, float duration) {
    const float target = modelHeading(heading);
    if (duration == 0.0f) {
        setRotation(target);
        _remainingTurn = 0.0f;
        _turnRate = 0.0f;
        return 0.0f;
    }
    float turn = target - wrapHeading(getRotation());
    // Takes the shorter way round: from -170 to 150.1 is 320.1, which becomes -39.9. The target
    // lies within -90..270 and the wrapped rotation within -180..180, so one correction is enough.
    if (turn > 180.0f)
        turn -= 360.0f;
    if (turn < -180.0f)
        turn += 360.0f;
    _remainingTurn = turn;
    _turnRate = turn / duration;
    return _turnRate;
}

void Entity3DNode::update(float delta) {
    if (_turnRate != 0.0f) {
        float step = _turnRate * delta;
        // The last step is cut to what remains, so the turn cannot overshoot: 40 degrees at 80 a
        // second with 0.3 s frames goes 24, then 16.
        if (std::fabs(step) < std::fabs(_remainingTurn)) {
            _remainingTurn -= step;
        } else {
            step = _remainingTurn;
            _remainingTurn = 0.0f;
            _turnRate = 0.0f;
        }
        setRotation(getRotation() + step);
    }
    Node::update(delta);
}

const Mat4& Entity3DNode::getNodeToParentTransform() const {
    if (_transformDirty) {
        float x = _position.x;
        float y = _position.y;
        const float z = _positionZ;
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        const Vec2 a(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
        const bool skewed = _skewX != 0.0f || _skewY != 0.0f;
        if (!skewed) {
            // Cancels the offset added to the translation below, so without skew the anchor point
            // lands on the position and the node rotates about it.
            x -= a.x;
            y -= a.y;
        }
        Mat4 translation;
        Mat4::createTranslation(x + a.x, y + a.y, z, &translation);
        // Turned about the vertical axis by the heading first, then tilted about x.
        Mat4 tilt;
        Mat4::createRotationX(kEntityTilt, &tilt);
        Mat4 turn;
        Mat4::createRotation(Vec3(0.0f, 1.0f, 0.0f), getRotation() * kEntityRadiansPerDegree, &turn);
        Mat4 rotation;
        Mat4::multiply(tilt, turn, &rotation);
        Mat4::multiply(translation, rotation, &_transform);
        Mat4 back;
        Mat4::createTranslation(-a.x, -a.y, 0.0f, &back);
        Mat4::multiply(_transform, back, &_transform);

        scaleTransformColumns();
        // Points into the transform itself, so after the skew is multiplied in, it reads the new
        // product.
        float* m = _transform.m;
        if (skewed) {
            Mat4 skew;
            skew.m[1] = std::tan(_skewY * kEntityRadiansPerDegree);
            skew.m[4] = std::tan(_skewX * kEntityRadiansPerDegree);
            Mat4::multiply(_transform, skew, &_transform);
            const float ax = _anchorPointInPoints.x, ay = _anchorPointInPoints.y;
            if (ax != 0.0f || ay != 0.0f) {
                m[12] -= m[0] * ax + m[4] * ay;
                m[13] -= m[1] * ax + m[5] * ay;
            }
        }
    }
    if (_additionalTransform) {
        // Slot 1 keeps the node's own transform, so the extra one in slot 0 can be multiplied in
        // again later without piling up on an earlier product.
        if (_transformDirty)
            _additionalTransform[1] = _transform;
        if (_transformUpdated)
            Mat4::multiply(_additionalTransform[1], _additionalTransform[0], &_transform);
    }
    _additionalTransformDirty = false;
    _transformDirty = false;
    return _transform;
}

} // namespace gx
