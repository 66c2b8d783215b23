/*
 * Places a box given in local space by a product of three matrices and tests 2D points against the
 * faces that meet at its greatest-z corner. The setters only store a matrix and mark the box
 * stale; getBox and hitTest rebuild it when needed, so changing both matrices between two tests
 * costs one rebuild.
 */
#include "game/skin/PickVolume.h"

namespace {

// The three corners that share an edge with each corner, as OBB::getCorners numbers them.
constexpr int kCornerNeighbours[8][3] = {{1, 3, 7}, {0, 2, 6}, {1, 3, 5}, {0, 2, 4},
                                         {3, 5, 7}, {2, 4, 6}, {1, 5, 7}, {0, 4, 6}};

} // namespace

PickVolume::PickVolume(const gx::AABB& localBox, const gx::Mat4& boxMatrix)
    : _boxMatrix(boxMatrix), _localBox(localBox) {}

void PickVolume::setNodeMatrix(const gx::Mat4& matrix) {
    _nodeMatrix = matrix;
    _dirty = true;
}

void PickVolume::setBoneMatrix(const gx::Mat4& matrix) {
    _boneMatrix = matrix;
    _dirty = true;
}

const gx::OBB& PickVolume::getBox() {
    update();
    return _box;
}

void PickVolume::update() {
    if (!_dirty)
        return;
    const gx::Vec3& low = _localBox._min;
    const gx::Vec3& high = _localBox._max;
    const gx::Vec3 centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    const gx::Vec3 half((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f);
    _box.set(centre, gx::Vec3(1, 0, 0), gx::Vec3(0, 1, 0), gx::Vec3(0, 0, 1), half);
    _box.computeExtAxis();
    // The product is node x bone x box matrix. The box is set afresh from the local bounds before
    // each transform, so placements do not pile up.
    gx::Mat4 placed;
    gx::Mat4::multiply(_nodeMatrix, _boneMatrix, &placed);
    gx::Mat4::multiply(placed, _boxMatrix, &placed);
    _box.transform(placed);
    _dirty = false;
}

bool PickVolume::faceHolds(const gx::Vec3& a, const gx::Vec3& b, const gx::Vec3& c, const gx::Vec2& point,
                           float& depth) {
    if ((a.x == b.x && a.x == c.x) || (a.y == b.y && a.y == c.y))
        return false;
    const float e1x = c.x - a.x;
    const float e1y = c.y - a.y;
    const float e2x = b.x - a.x;
    const float e2y = b.y - a.y;
    const float dx = point.x - a.x;
    const float dy = point.y - a.y;
    const float d11 = e1x * e1x + e1y * e1y;
    const float d12 = e1x * e2x + e1y * e2y;
    const float d22 = e2x * e2x + e2y * e2y;
    const float d1 = e1x * dx + e1y * dy;
    const float d2 = e2x * dx + e2y * dy;
    const float den = d11 * d22 - d12 * d12;
    // u and v are the shares along c - a and b - a, both still multiplied by den. With a (0,0), c
    // (2,0), b (0,4) and point (1,1), den is 64, u is 32 and v is 16: half way to c, a quarter of
    // the way to b.
    const float u = d1 * d22 - d12 * d2;
    const float v = d11 * d2 - d1 * d12;
    if (den == 0.0f || u < 0.0f || u > den || v < 0.0f || v > den)
        return false;
    depth = a.z + (u * (c.z - a.z) + v * (b.z - a.z)) / den;
    return true;
}

bool PickVolume::hitTest(const gx::Vec2& point, float& depth) {
    update();
    gx::Vec3 corners[8];
    _box.getCorners(corners);
    // On equal z the lowest index stays.
    int front = 0;
    for (int i = 1; i < 8; ++i)
        if (corners[i].z > corners[front].z)
            front = i;
    const gx::Vec3& a = corners[front];
    const int* n = kCornerNeighbours[front];
    // Each pair of the three neighbours spans, with the front corner, one face.
    const int faces[3][2] = {{n[0], n[1]}, {n[1], n[2]}, {n[0], n[2]}};
    for (const auto& face : faces)
        if (faceHolds(a, corners[face[0]], corners[face[1]], point, depth))
            return true;
    return false;
}
