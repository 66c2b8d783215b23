#pragma once

#include "math/Vec3.h"

#include <algorithm>

namespace gx {

class Mat4;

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
    Vec3 getCenter() const {
        return Vec3((_min.x + _max.x) * 0.5f, (_min.y + _max.y) * 0.5f, (_min.z + _max.z) * 0.5f);
    }
    // Eight corners: 0..3 on the max-z face (-x+y, -x-y, +x-y, +x+y), 4..7 on the min-z
    // face (+x+y, +x-y, -x-y, -x+y).
    void getCorners(Vec3* dst) const;
    // Points on a face are inside.
    bool containPoint(const Vec3& point) const {
        return point.x >= _min.x && point.x <= _max.x && point.y >= _min.y && point.y <= _max.y &&
               point.z >= _min.z && point.z <= _max.z;
    }
    // Component-wise; an empty box is not special, its fixed values simply lose.
    void merge(const AABB& box) {
        _min.x = std::min(_min.x, box._min.x);
        _min.y = std::min(_min.y, box._min.y);
        _min.z = std::min(_min.z, box._min.z);
        _max.x = std::max(_max.x, box._max.x);
        _max.y = std::max(_max.y, box._max.y);
        _max.z = std::max(_max.z, box._max.z);
    }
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
    // The box of the eight transformed corners. An empty box becomes a huge one, so only
    // filled boxes are worth transforming.
    void transform(const Mat4& mat);

    Vec3 _min;
    Vec3 _max;
};

} // namespace gx
