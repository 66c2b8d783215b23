/*
 * Multiplies, transposes and applies column-major 4×4 matrices, and crosses 3-float vectors. The
 * products load whole columns into four-lane vectors and blend them with the other operand's
 * numbers, which avoids separate row-by-column sums. Results are stored only once the inputs have
 * been read, so callers may work in place.
 */
#include "math/MathUtil.h"

#include <cstring>

namespace gx {

namespace {

// A 4-lane float vector: the compiler maps it onto the processor's vector unit (SSE, NEON).
typedef float Lane4 __attribute__((vector_size(16)));

inline Lane4 load(const float* p) {
    Lane4 v;
    // Copying with memcpy lets p have plain float alignment; dereferencing it as a Lane4 would
    // demand 16 bytes.
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, Lane4 v) {
    std::memcpy(p, &v, sizeof v);
}

// col0·s0 + col1·s1 + col2·s2 + col3·s3, accumulated in that order.
inline Lane4 combine(const Lane4 col[4], float s0, float s1, float s2, float s3) {
    Lane4 r = col[0] * s0;
    r = r + col[1] * s1;
    r = r + col[2] * s2;
    r = r + col[3] * s3;
    return r;
}

} // namespace

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    Lane4 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = load(m + 4 * i) * scalar;
    for (int i = 0; i < 4; ++i)
        store(dst + 4 * i, c[i]);
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    Lane4 a[4];
    float b[16];
    for (int i = 0; i < 4; ++i)
        a[i] = load(m1 + 4 * i);
    std::memcpy(b, m2, sizeof b);
    // Column i of the product is m1 applied to column i of m2; all four wait in r so that storing
    // cannot disturb an input.
    Lane4 r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = combine(a, b[4 * i], b[4 * i + 1], b[4 * i + 2], b[4 * i + 3]);
    for (int i = 0; i < 4; ++i)
        store(dst + 4 * i, r[i]);
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    // Writing straight into dst would overwrite elements still to be read when dst is m.
    float t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[r * 4 + c] = m[c * 4 + r];
    std::memcpy(dst, t, sizeof t);
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    Lane4 col[4];
    for (int i = 0; i < 4; ++i)
        col[i] = load(m + 4 * i);
    const Lane4 r = combine(col, x, y, z, w);
    // Three lanes are written singly, because a full store would run past a three-float dst.
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
    Lane4 col[4];
    for (int i = 0; i < 4; ++i)
        col[i] = load(m + 4 * i);
    store(dst, combine(col, v[0], v[1], v[2], v[3]));
}

void MathUtil::crossProduct(const float* v1, const float* v2, float* dst) {
    const float x = v1[1] * v2[2] - v1[2] * v2[1];
    const float y = v1[2] * v2[0] - v1[0] * v2[2];
    const float z = v1[0] * v2[1] - v1[1] * v2[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace gx
