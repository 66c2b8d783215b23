#pragma once

#include "math/Quaternion.h"
#include "math/Vec3.h"

// A virtual sphere over a width x height area: a drag between two points of the area
// becomes the rotation that carries the first sphere point onto the second (the
// quaternion of half that turn, not normalised).
struct Trackball {
    gx::Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    gx::Vec3 startPoint;
    gx::Vec3 currentPoint;
    gx::Vec3 axis;
    // min(width, height) / max(width, height): the sphere fits the shorter side.
    float radiusFactor = 1.0f;
    int width = 0;
    int height = 0;
    bool dragging = false;

    // Ignored unless the point lies in the area.
    void beginDrag(int x, int y);
    // Ignored unless dragging.
    void drag(int x, int y);
    // A point outside the sphere goes onto its rim.
    gx::Vec3 mapToSphere(int x, int y) const;
};
