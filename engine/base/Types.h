#pragma once

namespace gx {

// A colour of four float channels, each from 0 to 1. Default-constructed colours are all 0.
struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Color4F() = default;
    Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
};

} // namespace gx
