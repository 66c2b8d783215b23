#pragma once

#include "2d/Node.h"
#include "math/Mat4.h"

namespace gx {

// A node whose children get an extra matrix, built up by scripts, inside the node's own
// space: it acts before the node's position, rotation and scale, and survives changes
// of them.
class TransformNode : public Node {
public:
    static TransformNode* create();

    void reset();
    // Angle in radians.
    void rotate(const Vec3& axis, float angle);
    void translate(const Vec3& offset);
    void scale(const Vec3& factors);

    const Mat4& getNodeToParentTransform() const override;
    using Node::getNodeToParentTransform;

private:
    Mat4 _extra;
    mutable Mat4 _combined;
};

} // namespace gx
