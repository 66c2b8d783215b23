#pragma once

#include "math/Vec3.h"

namespace gx {

// An axis-aligned box. Empty is marked by min above max (fixed large values, not
// infinities), so growing an empty box by real data gives the data's box.
struct AABB {
    AABB() { reset(); }
    AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}

    void set(const Vec3& min, const Vec3& max) {
        _min = min;
        _max = max;
    }
    void reset() {
        _min = Vec3(99999.0f, 99999.0f, 99999.0f);
        _max = Vec3(-99999.0f, -99999.0f, -99999.0f);
    }
    bool isEmpty() const { return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z; }

    Vec3 _min;
    Vec3 _max;
};

} // namespace gx
