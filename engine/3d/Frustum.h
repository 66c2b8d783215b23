#pragma once

#include "math/Plane.h"

namespace gx {

class Camera;
struct AABB;

// A camera's culling volume in world space: six planes (left, right, bottom, top, near,
// far) whose normals point out of it.
class Frustum {
public:
    Frustum() = default;

    // From the camera's view-projection (refreshed through the camera); true.
    bool buildFromCamera(const Camera& camera);
    // Conservative: a box near a corner of the volume may count as inside. False while
    // never built.
    bool isBoxOutside(const AABB& box) const;
    const Plane& getPlane(int index) const { return _planes[index]; }
    bool isBuilt() const { return _built; }

private:
    Plane _planes[6];
    bool _built = false;
};

} // namespace gx
