/*
 * Plain value types for layout and drawing: points, sizes, rectangles, insets and affine
 * transforms. Rectangles derive their edges and centre from origin and size, so nothing has to be
 * kept in step.
 */
#pragma once

#include <cmath>

namespace host {

// Points, origin top left, y down, as the phone's views use them.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Size {
    double width = 0.0;
    double height = 0.0;
};

// Also the keyboard frames of the text-input notifications.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    Rect() = default;
    Rect(double x, double y, double w, double h) : x(x), y(y), width(w), height(h) {}
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    void setOrigin(Point p) {
        x = p.x;
        y = p.y;
    }
    void setSize(Size s) {
        width = s.width;
        height = s.height;
    }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2.0; }
    double midY() const { return y + height / 2.0; }
    // The right and bottom edges are outside, so a point on the border of two adjoining rectangles
    // belongs to one of them. A zero or negative size contains nothing.
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
};

struct EdgeInsets {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        // With y down, a positive angle turns clockwise on screen: a quarter turn takes (1, 0) to
        // (0, 1).
        return {cs, sn, -sn, cs, 0, 0};
    }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // This transform applied first, then `then`.
    AffineTransform concat(const AffineTransform& then) const {
        // Order matters. Scale by 2 and then translation by 10 takes x = 3 to 16; translation
        // first gives 26.
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The identity when the transform cannot be inverted.
    AffineTransform inverted() const {
        double det = a * d - b * c;
        // Only an exact zero counts as not invertible; a scale of 0 on one axis is such a case.
        if (det == 0.0)
            return {};
        // Scale 2 with tx 10 inverts to scale 0.5 with tx -5, which takes 16 back to 3.
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

} // namespace host
