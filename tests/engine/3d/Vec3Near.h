/*
 * Compares two vectors with one non-fatal gtest check per component, so a single call can report
 * three failures.
 */
#pragma once

#include <gtest/gtest.h>

#include "math/Vec3.h"

// Each component within the tolerance.
inline void expectVec3Near(const gx::Vec3& actual, const gx::Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
