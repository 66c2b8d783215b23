#pragma once

namespace gx {

// A float or double as an int, truncated toward zero, for a number that may lie past an int (a
// script's size, a value derived from one): a value past an int reads as the nearest end and NaN
// as 0, where a plain conversion is undefined.
inline int clampedInt(double value) {
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    if (value >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(value);
}

} // namespace gx
