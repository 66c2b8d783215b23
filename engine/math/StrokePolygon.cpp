#include "math/StrokePolygon.h"

#include <algorithm>
#include <cmath>

namespace gx {

namespace {

// Below 70 degrees a corner is sharp enough that the bisector runs along the strip; below 170 it
// crosses it; above that the strip is nearly straight and the bisector is unstable.
constexpr float kSharpCorner = 1.2217305f;
constexpr float kFlatCorner = 2.9670596f;

} // namespace

void vertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset,
                         unsigned int count) {
    const unsigned int n = offset + count;
    if (n <= 1)
        return;

    const float half = stroke * 0.5f;
    for (unsigned int i = offset; i < n; ++i) {
        const Vec2 p1 = points[i];
        Vec2 side;
        if (i == 0) {
            side = (p1 - points[1]).getNormalized().getPerp();
        } else if (i == n - 1) {
            side = (points[i - 1] - p1).getNormalized().getPerp();
        } else {
            const Vec2 a = (points[i + 1] - p1).getNormalized();
            const Vec2 b = (points[i - 1] - p1).getNormalized();
            // Rounding can push the dot product of two unit vectors past 1, where acos has no answer.
            const float angle = std::acos(std::max(-1.0f, std::min(1.0f, a.dot(b))));
            if (angle < kSharpCorner)
                side = ((a + b) * 0.5f).getNormalized().getPerp();
            else if (angle < kFlatCorner)
                side = ((a + b) * 0.5f).getNormalized();
            else
                side = (points[i + 1] - points[i - 1]).getNormalized().getPerp();
        }
        vertices[2 * i] = p1 + side * half;
        vertices[2 * i + 1] = p1 - side * half;
    }

    // A pair whose two sides crossed over would draw a bow tie: swap it back.
    for (unsigned int i = offset == 0 ? 0 : offset - 1; i < n - 1; ++i) {
        const Vec2 p1 = vertices[2 * i];
        const Vec2 p2 = vertices[2 * i + 1];
        const Vec2 p3 = vertices[2 * i + 2];
        const Vec2 p4 = vertices[2 * i + 3];
        float s = 0.0f;
        const bool crosses = vertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &s);
        if (!crosses || s < 0.0f || s > 1.0f) {
            vertices[2 * i + 2] = p4;
            vertices[2 * i + 3] = p3;
        }
    }
}

bool vertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                         float* s) {
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy))
        return false;

    // Move A to the origin.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;
    const float dist = std::sqrt(Bx * Bx + By * By);

    // Rotate B onto the positive x axis.
    const float cosine = Bx / dist;
    const float sine = By / dist;
    float t = Cx * cosine + Cy * sine;
    Cy = Cy * cosine - Cx * sine;
    Cx = t;
    t = Dx * cosine + Dy * sine;
    Dy = Dy * cosine - Dx * sine;
    Dx = t;

    if (Cy == Dy)
        return false; // parallel

    if (s)
        *s = (Dx + Dy * (Cx - Dx) / (Dy - Cy)) / dist;
    return true;
}

} // namespace gx
