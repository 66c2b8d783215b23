#pragma once

#include <sys/types.h>

#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/CardinalSpline.h"
#include "math/Vec2.h"

namespace gx {

// An ordered list of control points, kept by value.
class PointArray : public Ref, public Clonable {
public:
    static PointArray* create(ssize_t capacity);
    GX_SCRIPT_SAFE("reserves room for points only; the points, and the actions holding the list, stay")
    bool initWithCapacity(ssize_t capacity);
    GX_SCRIPT_SAFE("reserves room for points only; the points, and the actions holding the list, stay")
    bool init(ssize_t capacity) { return initWithCapacity(capacity); }

    void addControlPoint(const Vec2& point);
    // The index is clamped into the array: below 0 gives the first point, past the end the
    // last. An empty array gives (0, 0).
    Vec2 getControlPointAtIndex(ssize_t index) const;
    ssize_t count() const { return static_cast<ssize_t>(_points.size()); }
    const std::vector<Vec2>& getControlPoints() const { return _points; }
    void setControlPoints(std::vector<Vec2> points) { _points = std::move(points); }

    // A new array with the points in reverse order.
    PointArray* reverse() const;
    PointArray* clone() const override;

private:
    std::vector<Vec2> _points;
};

} // namespace gx
