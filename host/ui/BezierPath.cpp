/*
 * Records shapes as a flat list of elements and replays them on a cairo context in the order they
 * were added. The factories build on the same moveTo, lineTo, addArc and close that callers use,
 * so apply is the one place that deals with cairo. It only sets the path; stroking, filling or
 * clipping is left to the caller.
 */
#include "host/ui/BezierPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace host {

BezierPath BezierPath::rect(const Rect& r) {
    // With no corner selected each radius is 0, which leaves four plain lines.
    return roundedRect(r, 0.0, 0);
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius, unsigned corners) {
    BezierPath path;
    double limit = std::min(r.width, r.height) / 2.0;
    // A 100 by 40 rectangle with radius 30 gets 20, so neighbouring arcs cannot overlap. The outer
    // max turns a negative radius, or the negative limit of a negative size, into 0.
    double rr = std::max(0.0, std::min(radius, limit));
    auto cornerRadius = [&](unsigned corner) { return (corners & corner) ? rr : 0.0; };
    double tl = cornerRadius(kCornerTopLeft), tr = cornerRadius(kCornerTopRight);
    double br = cornerRadius(kCornerBottomRight), bl = cornerRadius(kCornerBottomLeft);
    const double half = M_PI / 2.0;
    // The outline runs clockwise on screen from the end of the top left corner. Each line stops
    // where the next arc starts, so cairo adds no extra segment between them.
    path.moveTo({r.minX() + tl, r.minY()});
    path.lineTo({r.maxX() - tr, r.minY()});
    // With y pointing down, angle -half is the top of the circle and 0 its right side.
    if (tr > 0)
        path.addArc({r.maxX() - tr, r.minY() + tr}, tr, -half, 0, true);
    path.lineTo({r.maxX(), r.maxY() - br});
    if (br > 0)
        path.addArc({r.maxX() - br, r.maxY() - br}, br, 0, half, true);
    path.lineTo({r.minX() + bl, r.maxY()});
    if (bl > 0)
        path.addArc({r.minX() + bl, r.maxY() - bl}, bl, half, 2 * half, true);
    path.lineTo({r.minX(), r.minY() + tl});
    if (tl > 0)
        path.addArc({r.minX() + tl, r.minY() + tl}, tl, 2 * half, 3 * half, true);
    path.close();
    return path;
}

BezierPath BezierPath::oval(const Rect& r) {
    BezierPath path;
    // A unit circle scaled would need a transform per element; an ellipse of many short
    // lines is exact enough at screen sizes and keeps the elements plain.
    const int steps = 64;
    // The last step returns to the angle of the first, up to rounding, and close then joins the
    // ends. Step 16 is a quarter turn, which is the bottom of the oval.
    for (int i = 0; i <= steps; ++i) {
        double t = 2 * M_PI * i / steps;
        Point p{r.midX() + std::cos(t) * r.width / 2, r.midY() + std::sin(t) * r.height / 2};
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.close();
    return path;
}

void BezierPath::moveTo(Point p) {
    _elements.push_back({Kind::Move, {p.x, p.y, 0, 0, 0}});
}
void BezierPath::lineTo(Point p) {
    _elements.push_back({Kind::Line, {p.x, p.y, 0, 0, 0}});
}
void BezierPath::addArc(Point centre, double radius, double start, double end, bool clockwise) {
    _elements.push_back(
        {clockwise ? Kind::Arc : Kind::ArcNegative, {centre.x, centre.y, radius, start, end}});
}
void BezierPath::close() {
    _elements.push_back({Kind::Close, {0, 0, 0, 0, 0}});
}

void BezierPath::apply(cairo_t* cr) const {
    // Without this, the elements would be added to whatever path the context already holds.
    cairo_new_path(cr);
    for (const Element& e : _elements) {
        switch (e.kind) {
        case Kind::Move:
            cairo_move_to(cr, e.v[0], e.v[1]);
            break;
        case Kind::Line:
            cairo_line_to(cr, e.v[0], e.v[1]);
            break;
        case Kind::Arc:
            cairo_arc(cr, e.v[0], e.v[1], e.v[2], e.v[3], e.v[4]);
            break;
        case Kind::ArcNegative:
            cairo_arc_negative(cr, e.v[0], e.v[1], e.v[2], e.v[3], e.v[4]);
            break;
        case Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace host
