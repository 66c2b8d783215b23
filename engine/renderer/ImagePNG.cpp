// PNG decoding through libpng, reading from memory.
#include "renderer/Image.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace gx {

namespace {

// A read cursor over the caller's buffer. offset stays between 0 and size because pngReadCallback
// checks the remainder before it advances.
struct PngSource {
    const unsigned char* data;
    ssize_t size;
    ssize_t offset;
};

// libpng expects exactly length bytes and has no way to be told of a short read, so a request past
// the end must raise an error instead of returning.
void pngReadCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (size_t(src->size - src->offset) < length)
        png_error(png, "pngReaderCallback failed");
    std::memcpy(out, src->data + src->offset, length);
    src->offset += static_cast<ssize_t>(length);
}

// libpng's default handlers print to stderr; a damaged file is reported by the result.
void pngError(png_structp png, png_const_charp) {
    // libpng requires that an error handler does not return. The jump lands in the setjmp branch
    // of initWithPngData, which does the cleanup.
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

} // namespace

bool Image::initWithPngData(const unsigned char* data, ssize_t len) {
    // The length test comes first because png_sig_cmp reads eight bytes. The signature is only
    // peeked at: the source still starts at offset 0, so libpng reads it again.
    if (len < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, len, 0};
    // Assigned after setjmp, so without volatile its value would be indeterminate in the error
    // branch that frees it.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    png_set_read_fn(png, &source, pngReadCallback);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    png_byte depth = png_get_bit_depth(png, info);
    png_byte colorType = png_get_color_type(png, info);

    // These conversions leave 8 bits per channel and no palette: a 4-bit palette image with a tRNS
    // chunk comes out as RGBA, 4 bytes per pixel.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (depth < 8)
        png_set_packing(png);
    // Applies the conversions to info. Colour type and row size read before this call would
    // describe the file's layout, not the decoded one.
    png_read_update_info(png, info);
    colorType = png_get_color_type(png, info);

    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        _renderFormat = PixelFormat::I8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        _renderFormat = PixelFormat::AI88;
        break;
    case PNG_COLOR_TYPE_RGB:
        _renderFormat = PixelFormat::RGB888;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        _renderFormat = PixelFormat::RGBA8888;
        break;
    default:
        png_error(png, "unsupported colour type");
    }

    // Dividing the limit by height avoids an overflow in rowBytes * height, and the zero test
    // ahead of it avoids dividing by zero.
    size_t rowBytes = png_get_rowbytes(png, info);
    if (height == 0 || rowBytes > kMaxDecodedBytes / height)
        png_error(png, "image too large");
    _dataLen = static_cast<ssize_t>(rowBytes * height);
    _data = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!_data || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = _data + y * rowBytes;
    // Interlaced images are filled in over several passes, which is why pointers to every row are
    // needed at once.
    png_read_image(png, rows);
    // An error in the chunks after the pixels still jumps to the error branch and discards the
    // image.
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);

    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    if (_renderFormat == PixelFormat::RGBA8888 && isPNGPremultipliedAlphaEnabled())
        premultiplyAlpha();
    return true;
}

} // namespace gx
