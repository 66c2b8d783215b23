#pragma once

#include "math/Vec3.h"

#include <algorithm>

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
    // Grows the box to contain every point; the box is not reset first.
    void updateMinMax(const Vec3* points, long count) {
        for (long i = 0; i < count; ++i) {
            const Vec3& point = points[i];
            _min.x = std::min(_min.x, point.x);
            _min.y = std::min(_min.y, point.y);
            _min.z = std::min(_min.z, point.z);
            _max.x = std::max(_max.x, point.x);
            _max.y = std::max(_max.y, point.y);
            _max.z = std::max(_max.z, point.z);
        }
    }

    Vec3 _min;
    Vec3 _max;
};

} // namespace gx
