#pragma once

#include <vector>

namespace host {
struct Pixels;
} // namespace host

// RGBA pixels to baseline JPEG bytes through libjpeg; the alpha channel is dropped.
class JpegEncoder {
public:
    // quality from 0 to 1. False, with nothing in out, for empty pixels or a library error.
    static bool encode(const host::Pixels& pixels, float quality, std::vector<unsigned char>& out);
};
