#pragma once

#include <string>

#include "host/surface/Pixels.h"

namespace host {

// PNG files through libpng; the pixels are always RGBA8, top row first.
class PngImage {
public:
    static bool write(const std::string& path, const Pixels& pixels, std::string* reason = nullptr);
    // Any PNG colour type is converted to RGBA8.
    static bool read(const std::string& path, Pixels& pixels, std::string* reason = nullptr);
};

} // namespace host
