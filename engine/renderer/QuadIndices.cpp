/*
 * Fills an index array with two triangles per quad, for quads whose four vertices lie one after
 * another.
 */
#include "renderer/QuadIndices.h"

namespace gx {

void fillQuadIndices(unsigned short* indices, std::int64_t quadCount) {
    for (std::int64_t i = 0; i < quadCount; ++i) {
        unsigned short* at = indices + i * 6;
        // Quad 2 starts at vertex 8 and gets 8 9 10 and 11 10 9.
        const auto first = static_cast<unsigned short>(i * 4);
        at[0] = first;
        at[1] = static_cast<unsigned short>(first + 1);
        at[2] = static_cast<unsigned short>(first + 2);
        at[3] = static_cast<unsigned short>(first + 3);
        at[4] = static_cast<unsigned short>(first + 2);
        at[5] = static_cast<unsigned short>(first + 1);
    }
}

} // namespace gx
