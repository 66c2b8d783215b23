/*
 * Builds up a second matrix through rotate, translate and scale calls and multiplies it onto the
 * node's ordinary transform; a change marks the transform dirty.
 */
#include "game/skin/TransformNode.h"

#include "base/RefPtr.h"

namespace gx {

TransformNode* TransformNode::create() {
    return createAutoreleased<TransformNode>();
}

void TransformNode::reset() {
    _extra = Mat4::IDENTITY;
    markTransformDirty();
}

void TransformNode::rotate(const Vec3& axis, float angle) {
    _extra.rotate(axis, angle);
    markTransformDirty();
}

void TransformNode::translate(const Vec3& offset) {
    _extra.translate(offset);
    markTransformDirty();
}

void TransformNode::scale(const Vec3& factors) {
    _extra.scale(factors);
    markTransformDirty();
}

const Mat4& TransformNode::getNodeToParentTransform() const {
    const Mat4& own = Node::getNodeToParentTransform();
    // The product lives in _combined, so the matrix behind a returned reference is rewritten by
    // the next call.
    Mat4::multiply(own, _extra, &_combined);
    return _combined;
}

} // namespace gx
