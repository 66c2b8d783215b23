#pragma once

namespace gx {

// A vector shorter than this is left alone by normalisation, and a matrix whose determinant is at most
// this in magnitude is not inverted: below it 1/x overflows or loses all precision.
constexpr float kNormalizeFloor = 2e-37f;

// π rounded to float.
constexpr float kPi = 3.1415927f;

// Degrees to radians as the engine has always used it (π/180 rounded to float).
constexpr float kDegreesToRadians = 0.017453292f;

} // namespace gx
