#pragma once

#include <vector>

#include "host/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace host {

// Corners of a rectangle, combinable.
enum RectCorner : unsigned {
    kCornerTopLeft = 1,
    kCornerTopRight = 2,
    kCornerBottomLeft = 4,
    kCornerBottomRight = 8,
    kAllCorners = 15,
};

// A path of lines, arcs and closed figures, for shape layers and masks.
class BezierPath {
public:
    static BezierPath rect(const Rect& r);
    // A rectangle whose given corners are rounded by radius (cut to half the shorter side).
    static BezierPath roundedRect(const Rect& r, double radius, unsigned corners = kAllCorners);
    static BezierPath oval(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    // An arc about centre from start to end angle (radians, clockwise on screen when clockwise).
    void addArc(Point centre, double radius, double start, double end, bool clockwise);
    void close();
    bool empty() const { return _elements.empty(); }

    // Replaces cr's current path with this one.
    void apply(cairo_t* cr) const;

private:
    enum class Kind { Move, Line, Arc, ArcNegative, Close };
    struct Element {
        Kind kind;
        double v[5];
    };
    std::vector<Element> _elements;
};

} // namespace host
