#pragma once

// The view's animation records, shared by the view's source files only.

#include "host/ui/View.h"

namespace host {

enum AnimatedProperty : unsigned {
    kAnimatesCenter = 1,
    kAnimatesBounds = 2,
    kAnimatesTransform = 4,
    kAnimatesAlpha = 8,
    kAnimatesBackground = 16,
};

struct View::AnimatedValues {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha = 1.0;
    Color background;
};

struct View::Animation {
    unsigned properties = 0;
    AnimatedValues from;
    AnimatedValues to;
    double begin = 0.0;
    double duration = 0.0;
    unsigned curve = 0; // the curve bits of AnimationOption
    bool spring = false;
    double damping = 1.0;
    double velocity = 0.0;

    double end() const { return begin + duration; }
    double progress(double t) const;
};

} // namespace host
