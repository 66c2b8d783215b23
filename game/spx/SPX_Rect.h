#pragma once

#include <cmath>

// A rectangle of the SPX file: two corners as read, (x1, y1) and (x2, y2).
struct SPX_Rect {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;

    float width() const { return std::fabs(x2 - x1); }
    float height() const { return std::fabs(y2 - y1); }
    bool isDegenerate() const { return x1 == x2 || y1 == y2; }
};
