/*
 * Holds a sprite's triangle mesh whose arrays are either owned or borrowed, with _ownsArrays
 * telling which. Copying gives the target its own deep copies even when the source borrows, while
 * the setters point at arrays that the caller must keep alive. Each replacement goes through
 * releaseArrays first, while the flag still describes the old arrays.
 */
#include "2d/PolygonInfo.h"

#include <algorithm>

namespace gx {

namespace {
unsigned short s_quadIndices[] = {0, 1, 2, 3, 2, 1};
} // namespace

PolygonInfo::PolygonInfo(const PolygonInfo& other) {
    *this = other;
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    if (this == &other)
        return *this;
    releaseArrays();
    _filename = other._filename;
    _rect = other._rect;
    _ownsArrays = true;
    triangles.vertCount = other.triangles.vertCount;
    triangles.indexCount = other.triangles.indexCount;
    if (other.triangles.vertCount > 0 && other.triangles.verts != nullptr) {
        triangles.verts = new V3F_C4B_T2F[static_cast<size_t>(other.triangles.vertCount)];
        std::copy_n(other.triangles.verts, other.triangles.vertCount, triangles.verts);
    }
    if (other.triangles.indexCount > 0 && other.triangles.indices != nullptr) {
        triangles.indices = new unsigned short[static_cast<size_t>(other.triangles.indexCount)];
        std::copy_n(other.triangles.indices, other.triangles.indexCount, triangles.indices);
    }
    return *this;
}

PolygonInfo::~PolygonInfo() {
    releaseArrays();
}

void PolygonInfo::releaseArrays() {
    if (_ownsArrays) {
        delete[] triangles.verts;
        delete[] triangles.indices;
    }
    // Resetting the pointers and counts means a second release finds nothing of the old mesh to
    // delete.
    triangles = TrianglesCommand::Triangles();
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    releaseArrays();
    _ownsArrays = false;
    // The four vertices are reached as an array starting at tl, so tl must come first in the quad
    // and the others follow without gaps.
    triangles.verts = &quad->tl;
    triangles.indices = s_quadIndices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other) {
    releaseArrays();
    _ownsArrays = false;
    triangles = other;
}

float PolygonInfo::getArea() const {
    float area = 0.0f;
    const V3F_C4B_T2F* verts = triangles.verts;
    const unsigned short* indices = triangles.indices;
    for (int i = 0; i + 2 < triangles.indexCount; i += 3) {
        const Vec3& a = verts[indices[i]].vertices;
        const Vec3& b = verts[indices[i + 1]].vertices;
        const Vec3& c = verts[indices[i + 2]].vertices;
        // Half the cross product of two edges: a (0, 0), b (2, 0), c (0, 2) gives 2 * (2 - 0) *
        // 0.5 = 2, and swapping b and c gives -2.
        area += (c.x * (a.y - b.y) + a.x * (b.y - c.y) + b.x * (c.y - a.y)) * 0.5f;
    }
    return area;
}

} // namespace gx
