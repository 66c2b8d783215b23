#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

// An axis-aligned rectangle: origin is the corner with the smallest coordinates while the size is not
// negative.
struct Rect {
    Vec2 origin;
    Size size;

    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}

    void setRect(float x, float y, float w, float h) {
        origin = Vec2(x, y);
        size = Size(w, h);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    // All four components within FLT_EPSILON (strict).
    bool equals(const Rect& other) const;
    // Edges and corners are inside.
    bool containsPoint(const Vec2& point) const;
    // Rectangles that only touch intersect.
    bool intersectsRect(const Rect& other) const;
    // The smallest rectangle holding both; sizes are taken as they are, negative ones included.
    Rect unionWithRect(const Rect& other) const;
};

} // namespace gx
