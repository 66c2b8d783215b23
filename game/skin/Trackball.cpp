/*
 * Turns pointer positions into points on a unit sphere, and a drag into a quaternion. beginDrag
 * fixes the start point and drag measures from it, so rotation is replaced rather than
 * accumulated. Neither method clears dragging; the caller ends a drag.
 */
#include "game/skin/Trackball.h"

#include <cmath>

namespace {
constexpr float kTrackballHalfTurn = 3.1415927f;
} // namespace

// In a 200 by 200 area with factor 1, (150, 100) gives px 0.5, py 0 and z = sqrt(0.75), about
// 0.87. Width and height must not be zero.
gx::Vec3 Trackball::mapToSphere(int x, int y) const {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float px = (static_cast<float>(x) - w / 2.0f) / (radiusFactor * w / 2.0f);
    float py = (static_cast<float>(y) - h / 2.0f) / (radiusFactor * h / 2.0f);
    const float s = px * px + py * py;
    float z = 0.0f;
    if (s > 1.0f) {
        const float length = std::sqrt(s);
        px /= length;
        py /= length;
    } else {
        z = std::sqrt(1.0f - s);
    }
    return gx::Vec3(px, py, z);
}

void Trackball::beginDrag(int x, int y) {
    if (x < 0 || x >= width || y < 0 || y >= height)
        return;
    dragging = true;
    startPoint = mapToSphere(x, y);
}

void Trackball::drag(int x, int y) {
    if (!dragging)
        return;
    currentPoint = mapToSphere(x, y);
    const float d = startPoint.dot(currentPoint);
    if (d < -1.0f) {
        // Opposite points: any axis across the view turns one onto the other.
        gx::Vec3::cross(startPoint, gx::Vec3(0.0f, 0.0f, 1.0f), &axis);
        rotation = gx::Quaternion(axis, kTrackballHalfTurn);
        return;
    }
    gx::Vec3::cross(startPoint, currentPoint, &axis);
    const float r = std::sqrt(d + 1.0f);
    rotation = gx::Quaternion(axis.x / (2.0f * r), axis.y / (2.0f * r), axis.z / (2.0f * r), r);
}
