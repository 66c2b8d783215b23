#pragma once

namespace gx {

// A width and a height; not normalised, so either may be negative.
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    Size() = default;
    Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    // A zero divisor follows float rules (non-finite components), as callers expect.
    Size operator/(float a) const { return Size(width / a, height / a); }

    // True when both components differ by strictly less than FLT_EPSILON.
    bool equals(const Size& other) const;
};

} // namespace gx
