/*
 * Holds a colour as four doubles and builds it from common forms; channels are not clamped, so
 * callers keep them in range.
 */
#pragma once

namespace host {

// A straight (not premultiplied) sRGB colour, each channel from 0 to 1.
struct Color {
    // The defaults equal clear().
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color grey(double white, double alpha = 1.0) { return {white, white, white, alpha}; }
    static Color rgb(int r, int g, int b, double alpha = 1.0) {
        // rgb(255, 51, 0) gives 1.0, 0.2 and 0.0.
        return {r / 255.0, g / 255.0, b / 255.0, alpha};
    }
    // Replaces the alpha; to dim a colour, multiply by its present alpha first.
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    bool isClear() const { return a <= 0.0; }
    // Exact comparison, with no tolerance for rounding.
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

} // namespace host
