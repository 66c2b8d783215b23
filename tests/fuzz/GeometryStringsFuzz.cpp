// Brace-written points, sizes and rectangles of property lists.

#include "math/GeometryStrings.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    gx::PointFromString(text);
    gx::SizeFromString(text);
    gx::RectFromString(text);
    return 0;
}
