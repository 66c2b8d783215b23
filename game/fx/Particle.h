#pragma once

#include <cstdint>

#include "math/Vec3.h"
#include "math/Vec4.h"

namespace gx {
namespace fx {

// One particle of an effect particle layer, kept by value in the layer's pool.
struct Particle {
    Vec4 colour;
    Vec3 position;
    Vec3 velocity;
    Vec3 direction;
    Vec3 shape;
    Vec3 rotationAxis;
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
    // Elapsed fraction of the lifetime; the particle dies past 1.
    float age = 0.0f;
    float lifetime = 0.0f;
    float size = 0.0f;
    float baseSize = 0.0f;
    float speed = 0.0f;
    float angle = 0.0f;
    float angularSpeed = 0.0f;
    float alpha = 1.0f;
    int32_t index = 0;
    int32_t colourMixer = 0;
    int32_t alphaMixer = 0;
    int32_t firstFrame = 0;
    int32_t frame = 0;
};

} // namespace fx
} // namespace gx
