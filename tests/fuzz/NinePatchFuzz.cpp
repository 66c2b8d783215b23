// The nine-patch parser over a small RGBA image and any frame, rotated or not:
// [width][height][rotated][4 floats: x, y, width, height][pixels...].

#include "renderer/Image.h"
#include "renderer/NinePatchImageParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 19)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const bool rotated = data[2] & 1;
    float frame[4];
    std::memcpy(frame, data + 3, sizeof(frame));
    std::vector<unsigned char> pixels(size_t(width) * height * 4, 0);
    std::memcpy(pixels.data(), data + 19, std::min(pixels.size(), size - 19));
    auto* image = new gx::Image();
    if (image->initWithRawData(pixels.data(), ssize_t(pixels.size()), width, height, 8)) {
        gx::NinePatchImageParser parser(image, gx::Rect(frame[0], frame[1], frame[2], frame[3]), rotated);
        parser.parseCapInset();
    }
    image->release();
    return 0;
}
