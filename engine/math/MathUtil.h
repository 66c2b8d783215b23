#pragma once

namespace gx {

// Float kernels over matrices in column-major storage order. Each reads all of its inputs before it
// writes, so a destination may be one of the inputs.
class MathUtil {
public:
    // dst = every element of m times scalar.
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 · m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // Writes three floats: the first three components of m · (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // Writes four floats: m · v.
    static void transformVec4(const float* m, const float* v, float* dst);
    // Right-handed cross product of two 3-float vectors.
    static void crossProduct(const float* v1, const float* v2, float* dst);
};

} // namespace gx
