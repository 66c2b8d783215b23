// PNG and JPEG bytes from the bundle or the network through the view kit's image reader;
// what decodes stays within the size limits, becomes an image and draws nine-sliced.

#include "host/ui/Image.h"
#include "host/ui/ImageReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Pixels pixels;
    if (!host::ImageReader::decode(data, size, pixels))
        return 0;
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > host::ImageReader::kMaxSide ||
        pixels.height > host::ImageReader::kMaxSide ||
        pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4)
        std::abort();
    // A few hundred bytes of JPEG can hold the largest allowed image; drawing it costs time in
    // proportion to its pixels and nothing that smaller ones do not reach, so only those draw.
    if (static_cast<std::int64_t>(pixels.width) * pixels.height > 1024 * 1024)
        return 0;
    auto image = host::Image::fromPixels(pixels);
    if (!image)
        std::abort();
    auto sliced = image->resizable({1, 1, 1, 1})->turned(1);
    host::Pixels back = sliced->pixels();
    if (back.width != pixels.width || back.height != pixels.height)
        std::abort();
    return 0;
}
