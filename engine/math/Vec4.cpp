/*
 * Unpacks a packed colour: 0xFF000080 gives (1, 0, 0, 0.502).
 */
#include "math/Vec4.h"

namespace gx {

Vec4 Vec4::fromColor(unsigned int color) {
    float c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = ((color >> (24 - 8 * i)) & 0xFF) / 255.0f;
    return Vec4(c[0], c[1], c[2], c[3]);
}

} // namespace gx
