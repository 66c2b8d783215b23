#pragma once

#include "host/ui/BezierPath.h"
#include "host/ui/Color.h"

namespace host {

// A soft shadow of a shape: the shape's coverage blurred (three box passes, close to a
// Gaussian of sigma radius / 2), tinted and moved by the offset, drawn at cr's scale.
class Shadow {
public:
    static void paint(cairo_t* cr, const BezierPath& shape, const Rect& extent, Color color, double radius,
                      Size offset);
};

} // namespace host
