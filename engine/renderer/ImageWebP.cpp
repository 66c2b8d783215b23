// WebP decoding through libwebp, straight into the image's buffer.
#include "renderer/Image.h"

#include <cstdlib>

#include <webp/decode.h>

namespace gx {

// Reads the header first, because the size and the alpha flag decide the format and the buffer,
// and only then decodes. A false return leaves no pixel buffer from this call, but the size and
// format fields may already be set.
bool Image::initWithWebpData(const unsigned char* data, ssize_t len) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    if (WebPGetFeatures(data, size_t(len), &config.input) != VP8_STATUS_OK)
        return false;
    if (config.input.width == 0 || config.input.height == 0)
        return false;

    _width = config.input.width;
    _height = config.input.height;
    bool alpha = config.input.has_alpha != 0;
    int bytesPerPixel = alpha ? 4 : 3;
    // MODE_rgbA is libwebp's premultiplied layout, which is why the premultiplied flag follows
    // alpha.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    _renderFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;

    size_t stride = size_t(_width) * bytesPerPixel;
    if (stride * _height > kMaxDecodedBytes)
        return false;
    _dataLen = static_cast<ssize_t>(stride * _height);
    _data = static_cast<unsigned char*>(std::malloc(stride * _height));
    if (!_data) {
        _dataLen = 0;
        return false;
    }
    config.options.use_threads = 0;
    config.output.u.RGBA.rgba = _data;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = stride * _height;
    // Makes libwebp write into _data without owning it, so the failure path below must free it,
    // and on success the image keeps it.
    config.output.is_external_memory = 1;
    if (WebPDecode(data, size_t(len), &config) != VP8_STATUS_OK) {
        std::free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    return true;
}

} // namespace gx
