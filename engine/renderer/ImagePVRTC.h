#pragma once

#include <cstddef>

namespace gx {

// Bytes of PVRTC data for a width x height level: 64-bit blocks of 4 x 4 pixels (4 bpp)
// or 8 x 4 pixels (2 bpp), at least two blocks each way.
size_t pvrtcDataSize(int width, int height, bool is2bpp);

// Decodes PVRTC version 1 data (pvrtcDataSize bytes, which the caller guarantees) into
// width x height RGBA8888 pixels, every one of them written.
void pvrtcImageDecode(const unsigned char* data, int width, int height, unsigned char* out, bool is2bpp);

} // namespace gx
