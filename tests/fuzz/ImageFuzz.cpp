// Every image decoder, chosen by the bytes as the engine chooses it (PNG, JPEG, TIFF, WebP,
// PVR, ETC, S3TC, ATITC, TGA and the wrappers). A decoded image has the pixel bytes its
// size says.

#include "renderer/Image.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new gx::Image();
    if (image->initWithImageData(data, ssize_t(size))) {
        if (image->getWidth() <= 0 || image->getHeight() <= 0 || image->getData() == nullptr)
            std::abort();
        // Touch the first and the last byte, so a short buffer shows under ASan.
        volatile unsigned char edge = image->getData()[0];
        edge = image->getData()[image->getDataLen() - 1];
        (void)edge;
    }
    image->release();
    return 0;
}
