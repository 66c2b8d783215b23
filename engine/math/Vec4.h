#pragma once

namespace gx {

// Four floats: a homogeneous point or a colour in 0..1.
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vec4() = default;
    Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }

    // this − other per component, in place.
    void subtract(const Vec4& other) {
        x -= other.x;
        y -= other.y;
        z -= other.z;
        w -= other.w;
    }

    // From 0xRRGGBBAA: the four bytes from the most significant down, each divided by 255.
    static Vec4 fromColor(unsigned int color);
};

} // namespace gx
