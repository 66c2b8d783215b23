#include "actions/PointArray.h"

#include <algorithm>

#include "base/RefPtr.h"

namespace gx {

PointArray* PointArray::create(ssize_t capacity) {
    return createAutoreleased<PointArray>(capacity);
}

bool PointArray::initWithCapacity(ssize_t capacity) {
    _points.reserve(static_cast<size_t>(std::max<ssize_t>(capacity, 0)));
    return true;
}

void PointArray::addControlPoint(const Vec2& point) {
    _points.push_back(point);
}

Vec2 PointArray::getControlPointAtIndex(ssize_t index) const {
    const ssize_t last = count() - 1;
    return _points.at(static_cast<size_t>(std::min(last, std::max<ssize_t>(index, 0))));
}

PointArray* PointArray::reverse() const {
    PointArray* reversed = create(count());
    reversed->_points.assign(_points.rbegin(), _points.rend());
    return reversed;
}

PointArray* PointArray::clone() const {
    PointArray* copy = create(10);
    copy->_points = _points;
    return copy;
}

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                      float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1.0f - tension) / 2.0f;
    const float b1 = s * ((-t3 + (2.0f * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    const float b3 = s * (t3 - 2.0f * t2 + t) + (-2.0f * t3 + 3.0f * t2);
    const float b4 = s * (t3 - t2);
    const float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    const float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return Vec2(x, y);
}

} // namespace gx
