#include "actions/PointArray.h"

#include <algorithm>

#include "base/RefPtr.h"

namespace gx {

PointArray* PointArray::create(ssize_t capacity) {
    return createAutoreleased<PointArray>(capacity);
}

bool PointArray::initWithCapacity(ssize_t capacity) {
    // Only a hint: the list grows past it as points come. Reserving what a script asks without
    // a bound (1e10 points) would ask the allocator for far more than any path holds.
    constexpr ssize_t kMostReserved = 4096;
    _points.reserve(static_cast<size_t>(std::clamp<ssize_t>(capacity, 0, kMostReserved)));
    return true;
}

void PointArray::addControlPoint(const Vec2& point) {
    _points.push_back(point);
}

Vec2 PointArray::getControlPointAtIndex(ssize_t index) const {
    // A script may read an empty array: it holds no point to clamp to.
    if (_points.empty())
        return Vec2();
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

} // namespace gx
