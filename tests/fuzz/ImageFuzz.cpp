// Every image decoder, chosen by the bytes as the engine chooses it (PNG, JPEG, TIFF, WebP,
// PVR, ETC, S3TC, ATITC, TGA and the wrappers). A decoded image, and the alpha image an ETC
// container carries, has the pixel bytes its own size says: a texture uploads it at that size.

#include "renderer/Image.h"
#include "renderer/PixelFormat.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkPixels(const gx::Image& image) {
    if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getData() == nullptr)
        std::abort();
    // Touch the first and the last byte, so a short buffer shows under ASan.
    volatile unsigned char edge = image.getData()[0];
    edge = image.getData()[image.getDataLen() - 1];
    (void)edge;
    const gx::PixelFormatInfo* info = gx::pixelFormatInfo(image.getRenderFormat());
    if (info != nullptr && !info->compressed && image.getNumberOfMipmaps() <= 1 &&
        std::uint64_t(image.getDataLen()) <
            std::uint64_t(image.getWidth()) * std::uint64_t(image.getHeight()) * std::uint64_t(info->bpp) / 8)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new gx::Image();
    if (image->initWithImageData(data, ssize_t(size))) {
        checkPixels(*image);
        if (const gx::Image* alpha = image->getAlphaImage())
            checkPixels(*alpha);
    }
    image->release();
    return 0;
}
