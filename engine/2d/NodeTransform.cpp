// Node: the local transform and its caches, space conversions and the visit.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "2d/Node.h"
#include "3d/Camera.h"
#include "base/FramePass.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/Touch.h"
#include "math/Vec4.h"

namespace gx {

namespace {
constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

bool nearlyEqual(const Vec2& a, const Vec2& b) {
    return std::fabs(a.x - b.x) <= FLT_EPSILON && std::fabs(a.y - b.y) <= FLT_EPSILON;
}

Mat4 product(const Mat4& a, const Mat4& b) {
    Mat4 out;
    Mat4::multiply(a, b, &out);
    return out;
}

// Differing rotation-skew angles turn the x and y axes apart.
void shearRotation(Mat4* transform, float rotationX, float rotationY) {
    // rotationY turns the x axis and rotationX the y axis. With rotationX 30 and rotationY 0 on an
    // identity matrix, sx is -0.5 and cx 0.866: the x axis stays (1, 0) while the y axis becomes
    // (0.5, 0.866).
    const float radiansX = -rotationX * kRadiansPerDegree;
    const float radiansY = -rotationY * kRadiansPerDegree;
    const float cx = std::cos(radiansX), sx = std::sin(radiansX);
    const float cy = std::cos(radiansY), sy = std::sin(radiansY);
    float* m = transform->m;
    // Copied out first, because the second row is computed from first-row values that are already
    // overwritten by then.
    const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
    m[0] = cy * m0 - sx * m1;
    m[4] = cy * m4 - sx * m5;
    m[8] = cy * m8 - sx * m9;
    m[1] = sy * m0 + cx * m1;
    m[5] = sy * m4 + cx * m5;
    m[9] = sy * m8 + cx * m9;
}

AffineTransform affineOf(const Mat4& m) {
    AffineTransform t;
    affineTransformFromMat4(m, &t);
    return t;
}
} // namespace

// Setters

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX)
        return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY)
        return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ)
        return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale)
        return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY)
        return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position) {
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y)
        return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) {
    setPosition(x, _position.y);
}

void Node::setPositionY(float y) {
    setPosition(_position.x, y);
}

void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ)
        return;
    _positionZ = positionZ;
    markTransformDirty();
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionNormalized(const Vec2& position) {
    if (nearlyEqual(_normalizedPosition, position))
        return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // Only recorded here: processParentFlags turns the fraction into a position at the next visit,
    // when the parent's size is read.
    _normalizedPositionDirty = true;
}

void Node::setSkewX(float skewX) {
    if (_skewX == skewX)
        return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY)
        return;
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (nearlyEqual(_anchorPoint, anchorPoint))
        return;
    _anchorPoint = anchorPoint;
    // The transform uses the anchor in points, so the fraction is multiplied out here: (0.5, 0.5)
    // of a 200 by 100 node is (100, 50). setContentSize repeats this when the size changes.
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize) {
    if (std::fabs(_contentSize.width - contentSize.width) <= FLT_EPSILON &&
        std::fabs(_contentSize.height - contentSize.height) <= FLT_EPSILON)
        return;
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
    // Passed down at the next visit as FLAGS_CONTENT_SIZE_DIRTY, which makes children placed by
    // fraction work out their position again.
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible) {
    if (visible == _visible)
        return;
    _visible = visible;
    // visit returns early for a hidden node, so it missed any move of its parent meanwhile;
    // marking it dirty has its matrix rebuilt on the next visit.
    if (_visible)
        markTransformDirty();
}

void Node::setRotation(float rotation) {
    if (_rotationZ_X == rotation)
        return;
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX)
        return;
    _rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY)
        return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z)
        return;
    markTransformDirty();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    updateRotation3D();
    markTransformDirty();
}

// Builds the quaternion from half angles, turning about x, then y, then z. The z angle is negated:
// a rotation of 90 makes halfZ the equivalent of -45 degrees, so z is -0.707 and w 0.707.
void Node::updateRotationQuat() {
    // Differing rotation-skew angles are not a rotation: they shear in the transform.
    const float halfX = _rotationX * kRadiansPerDegree * 0.5f;
    const float halfY = _rotationY * kRadiansPerDegree * 0.5f;
    const float halfZ = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * kRadiansPerDegree * 0.5f : 0.0f;
    const float cx = std::cos(halfX), sx = std::sin(halfX);
    const float cy = std::cos(halfY), sy = std::sin(halfY);
    const float cz = std::cos(halfZ), sz = std::sin(halfZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D() {
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    const float degrees = 57.29578f;
    _rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * degrees;
    float sinY = 2.0f * (w * y - z * x);
    // Rounding can take the value slightly past 1 or -1, where asin would return NaN.
    sinY = sinY < -1.0f ? -1.0f : (sinY > 1.0f ? 1.0f : sinY);
    _rotationY = std::asin(sinY) * degrees;
    // Negated to undo the sign used in updateRotationQuat. Both angles get the same value, so no
    // shear is left behind.
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * degrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition)
        return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// Transforms

const Mat4& Node::getNodeToParentTransform() const {
    // Rebuilds the cached matrix as translation, rotation, scale, skew and anchor offset,
    // multiplied left to right, so a point meets them in the reverse order.
    if (_transformDirty) {
        float x = _position.x;
        float y = _position.y;
        const float z = _positionZ;
        // Moves the node by its anchor so that the offset taken off below cancels: at scale 1
        // without rotation, position (10, 20) with anchor (100, 50) gives (110, 70), then (10, 20)
        // again.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;

        // The angles are compared as well, since updateRotationQuat leaves the z turn out of the
        // quaternion when they differ.
        const bool rotated = _rotationZ_X != _rotationZ_Y || _rotationQuat.x != 0.0f ||
                             _rotationQuat.y != 0.0f || _rotationQuat.z != 0.0f || _rotationQuat.w != 1.0f;
        if (!rotated) {
            // Most 2D nodes: the translation times an identity rotation is the translation.
            Mat4::createTranslation(x, y, z, &_transform);
        } else {
            Mat4 translation;
            Mat4::createTranslation(x, y, z, &translation);
            Mat4::createRotation(_rotationQuat, &_transform);
            if (_rotationZ_X != _rotationZ_Y)
                shearRotation(&_transform, _rotationZ_X, _rotationZ_Y);
            _transform = product(translation, _transform);
        }

        // Scaling columns equals multiplying by a scale on the right, so the node is scaled along
        // its own axes before it is rotated.
        scaleTransformColumns();

        float* m = _transform.m;
        if (needsSkew) {
            Mat4 skew;
            // A skew of 45 has a tangent of 1, so _skewX 45 moves the point (0, 10) to (10, 10).
            skew.m[1] = std::tan(_skewY * kRadiansPerDegree);
            skew.m[4] = std::tan(_skewX * kRadiansPerDegree);
            _transform = product(_transform, skew);
        }
        if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
            const float ax = _anchorPointInPoints.x, ay = _anchorPointInPoints.y;
            // Takes the anchor off in the node's own space, so that the anchor lands on the
            // translation whatever the scale. With position (300, 200), scale 2 and anchor (100,
            // 50), m[12] is 300 - 200 = 100 and m[13] is 200 - 100 = 100.
            m[12] += -ax * m[0] - ay * m[4];
            m[13] += -ax * m[1] - ay * m[5];
            m[14] += -ax * m[2] - ay * m[6];
        }
    }
    if (_additionalTransform) {
        // A rebuilt matrix holds no extra transform yet, so it becomes the new base. Combining
        // from the base in slot 1 keeps the extra one in slot 0 from being applied twice.
        if (_transformDirty)
            _additionalTransform[1] = _transform;
        if (_transformUpdated)
            _transform = product(_additionalTransform[1], _additionalTransform[0]);
    }
    // Cleared last, because the block above still asks whether the matrix was rebuilt.
    _additionalTransformDirty = false;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return affineOf(getNodeToParentTransform());
}

Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 transform = getNodeToParentTransform();
    // Stops below the ancestor, whose own transform is not included. With null, or a node that is
    // not above this one, the climb goes on to the root and the result is in world space.
    for (const Node* p = _parent; p && p != ancestor; p = p->getParent())
        transform = product(p->getNodeToParentTransform(), transform);
    return transform;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p && p != ancestor; p = p->getParent())
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    // Clearing the flag makes the matrix stand as given; the position, scale and rotation fields
    // are not updated, and the next rebuild goes back to them.
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
    if (_additionalTransform)
        _additionalTransform[1] = transform;
}

const Mat4& Node::getParentToNodeTransform() const {
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return affineOf(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const {
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    return getNodeToParentAffineTransform(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform) {
        if (!_additionalTransform) {
            // The local transform as it stands is the base the extra one goes on; read
            // before the pair exists, or the read would combine the unset pair instead.
            const Mat4 base = getNodeToParentTransform();
            // Slot 0 holds the extra transform and slot 1 the base; setting null deletes the pair.
            _additionalTransform = new Mat4[2];
            _additionalTransform[1] = base;
        }
        _additionalTransform[0] = *additionalTransform;
    } else if (_additionalTransform) {
        _transform = _additionalTransform[1];
        delete[] _additionalTransform;
        _additionalTransform = nullptr;
    }
    // _transformDirty is left alone: the base need not be rebuilt, and _transformUpdated is enough
    // to make the next read combine the pair again.
    _transformUpdated = _additionalTransformDirty = _inverseDirty = true;
}

void Node::setAdditionalTransform(const AffineTransform& additionalTransform) {
    Mat4 matrix;
    mat4FromAffineTransform(additionalTransform, &matrix);
    setAdditionalTransform(&matrix);
}

void Node::updateTransform() {
    for (Node* child : _children)
        child->updateTransform();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec4 point(worldPoint.x, worldPoint.y, 0.0f, 1.0f);
    Vec4 out;
    getWorldToNodeTransform().transformVector(point, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec4 point(nodePoint.x, nodePoint.y, 0.0f, 1.0f);
    Vec4 out;
    getNodeToWorldTransform().transformVector(point, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measured from the anchor instead of the corner: node-space (120, 80) with the anchor at
    // (100, 50) gives (20, 30).
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    if (!touch) {
        log("Node::convertTouchToNodeSpace: the touch is null");
        return Vec2();
    }
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    if (!touch) {
        log("Node::convertTouchToNodeSpaceAR: the touch is null");
        return Vec2();
    }
    return convertToNodeSpaceAR(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    // In the parent's space and aligned to its axes, so a 100 by 50 node turned by 90 degrees
    // gives a 50 by 100 box.
    return RectApplyAffineTransform(Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height),
                                    getNodeToParentAffineTransform());
}

// Drawing and visiting

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, std::uint32_t /*flags*/) {}

void Node::draw() {
    if (!Director::exists())
        return;
    draw(Director::getInstance()->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
    // Its commands are queued: a script's release right after must not free what they read.
    keepForDrawing(this);
}

void Node::visit() {
    if (!Director::exists())
        return;
    // Called by a script or a transition outside the Director's own visit: what a handler takes
    // away meanwhile lives to the frame's end all the same.
    const FramePass::Scope drawing(FramePass::Draw, this);
    Director* director = Director::getInstance();
    visit(director->getRenderer(), director->getMatrix(Director::MatrixStackType::MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
    // The root of the visit: nothing else may hold it until the render reads its commands.
    keepForDrawing(this);
}

bool Node::isVisitableByVisitingCamera() const {
    // Without a visiting camera nothing is filtered. Otherwise one shared bit is enough: flag 2
    // with mask 3 passes, with mask 1 it does not.
    const Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

std::uint32_t Node::processParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (_usingNormalizedPosition && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        // A node placed by fraction needs its parent's size when it is visited.
        const Size parentSize = _parent ? _parent->getContentSize() : Size();
        // A fraction of (0.5, 0.25) in a 400 by 200 parent gives (200, 50); without a parent the
        // size is zero and so is the position. Done before the flags are read below, so the move
        // counts in this visit.
        _position.x = _normalizedPosition.x * parentSize.width;
        _position.y = _normalizedPosition.y * parentSize.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }
    // A node its camera cannot see keeps its dirty flags for a later pass.
    if (!isVisitableByVisitingCamera())
        return parentFlags;

    // The parent's flags are kept and the node's own added, so one dirty node has its whole
    // visited subtree recomputed.
    std::uint32_t flags = parentFlags;
    flags |= _transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0;
    flags |= _contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0;
    // Straight into place: the product is safe when the parent's transform is this one.
    if (flags & FLAGS_DIRTY_MASK)
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
    // Cleared only after the multiplication, because getNodeToParentTransform needs
    // _transformUpdated to combine an additional transform.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::prefetchForVisit(const Node* node) {
    // From the object's start to the end of the local transform: the flags, the fields the
    // transform is built from and the two matrices the visit writes.
    const char* from = reinterpret_cast<const char*>(node);
    const char* to = reinterpret_cast<const char*>(&node->_transform + 1);
    for (const char* line = from; line < to; line += 64)
        __builtin_prefetch(line, 1);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // A camera that cannot see a node skips its subtree; a scene still walks its children.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!visibleByCamera && _parent)
        return;

    Director* director = Director::exists() ? Director::getInstance() : nullptr;
    // Follows processParentFlags, which brings _modelViewTransform up to date; the pop at the end
    // uses the same director pointer, so the two match.
    if (director)
        director->pushMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    if (!_children.empty()) {
        sortAllChildren();
        visitChildrenAround(renderer, flags, [&] {
            if (visibleByCamera)
                draw(renderer, _modelViewTransform, flags);
        });
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    if (director)
        director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// One buffer shared by all the walks, so a nested visit appends to it rather than allocating a
// list of its own.
std::vector<Node*> Node::VisitList::s_items;

// Copies the children, so that a handler changing the owner's list does not disturb the walk. The
// start is kept as an index, since a nested walk may make the buffer move.
Node::VisitList::VisitList(const Node* owner, const Vector<Node*>& list)
    : _owner(owner), _removals(owner->_childRemovals), _size(list.size()), _first(s_items.size()) {
    s_items.insert(s_items.end(), list.begin(), list.end());
}

Node::VisitList::~VisitList() {
    // Walks nest: the innermost copy is the last in the buffer.
    s_items.resize(_first);
}

// Casts a line through the screen point, brings it into the rect's space and tests where it
// crosses the plane z = 0.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint) {
    if (camera == nullptr || rect.size.width <= 0.0f || rect.size.height <= 0.0f)
        return false;
    Vec3 start = camera->unprojectGL(Vec3(point.x, point.y, -1.0f));
    Vec3 end = camera->unprojectGL(Vec3(point.x, point.y, 1.0f));
    worldToLocal.transformPoint(&start);
    worldToLocal.transformPoint(&end);
    const Vec3 direction(end.x - start.x, end.y - start.y, end.z - start.z);

    const Vec3 corner(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 edgeX(rect.size.width, 0.0f, 0.0f);
    const Vec3 edgeY(0.0f, rect.size.height, 0.0f);
    Vec3 normal;
    Vec3::cross(edgeX, edgeY, &normal);
    const float facing = normal.dot(direction);
    // The line runs parallel to the rect's plane, so there is no single crossing and the division
    // below would be by zero.
    if (facing == 0.0f)
        return false;
    const float t = (normal.dot(corner) - normal.dot(start)) / facing;
    const Vec3 hit(start.x + direction.x * t, start.y + direction.y * t, start.z + direction.z * t);
    // Written for any crossing of the plane, even one outside the rect; the earlier returns leave
    // it untouched.
    if (hitPoint)
        *hitPoint = hit;
    // All four edges count as inside.
    return hit.x >= rect.getMinX() && hit.x <= rect.getMaxX() && hit.y >= rect.getMinY() &&
           hit.y <= rect.getMaxY();
}

void Node::scaleTransformColumns() const {
    // Columns 0, 1 and 2 are the node's axes; the translation in m[12] to m[14] is left alone, so
    // scaling does not move the position. A scale of 1 is skipped as it would change nothing.
    float* m = _transform.m;
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }
}

} // namespace gx
