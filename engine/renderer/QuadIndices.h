#pragma once

#include <cstdint>

namespace gx {

// The indices that draw quads as triangles: for each quad, 0 1 2 and 3 2 1 over its four
// vertices (top-left, bottom-left, top-right, bottom-right), counted from its first
// vertex. The indices are 16 bits wide and wrap every 16384 quads.
void fillQuadIndices(unsigned short* indices, std::int64_t quadCount);

} // namespace gx
