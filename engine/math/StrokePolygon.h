#pragma once

#include "math/Vec2.h"

namespace gx {

// Turns a strip of points into the vertex pairs of a triangle strip of the given width that follows
// them: vertices[2i] and vertices[2i + 1] lie on either side of points[i]. Only points from offset to
// offset + count − 1 are (re)computed, so a growing strip costs per added point. vertices has room for
// 2 · (offset + count) entries.
void vertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset,
                         unsigned int count);

// Whether the line through A and B and the line through C and D cross; s is where, as a fraction of the
// way from A to B.
bool vertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                         float* s);

} // namespace gx
