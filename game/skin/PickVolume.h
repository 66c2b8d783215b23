#pragma once

#include "3d/OBB.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

// One oriented pick box that follows a model, or one of its bones. Hit tests look at the box
// from the front (greatest z): a point hits when it falls on one of the three faces around
// the front corner, in x and y. Main thread.
class PickVolume {
public:
    PickVolume(const gx::AABB& localBox, const gx::Mat4& boxMatrix);

    void setNodeMatrix(const gx::Mat4& matrix);
    void setBoneMatrix(const gx::Mat4& matrix);
    // On a hit, depth becomes the z of the face at the point; otherwise it is untouched.
    bool hitTest(const gx::Vec2& point, float& depth);
    const gx::OBB& getBox();

    // Whether the parallelogram spanned by b - a and c - a holds the point in x and y, and
    // the z there. A face whose corners share one x or one y is missed.
    static bool faceHolds(const gx::Vec3& a, const gx::Vec3& b, const gx::Vec3& c, const gx::Vec2& point,
                          float& depth);

private:
    void update();

    gx::OBB _box;
    gx::Mat4 _boxMatrix;
    gx::Mat4 _boneMatrix;
    gx::Mat4 _nodeMatrix;
    gx::AABB _localBox;
    bool _dirty = true;
};
