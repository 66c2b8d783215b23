// JPEG decoding through libjpeg, reading from memory.
#include "renderer/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace gx {

namespace {

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Corrupt-data warnings would otherwise go to stderr for every damaged file.
void jpegOutputMessage(j_common_ptr) {}

// libjpeg's own buffers (progressive coefficients, colour conversion) stay under this;
// without a backing store a larger need fails the image instead of exhausting memory.
constexpr size_t kMaxJpegWorkingBytes = size_t(256) << 20;

} // namespace

bool Image::initWithJpgData(const unsigned char* data, ssize_t len, PixelFormat target) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.output_message = jpegOutputMessage;
    unsigned char* volatile row = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(row);
        std::free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(len));
    jpeg_read_header(&cinfo, TRUE);
    // Refused before decompression starts: a progressive image buffers all its coefficients
    // there, so a forged header would otherwise cost gigabytes before any size check.
    if (size_t(cinfo.image_width) * cinfo.image_height * 3 > kMaxDecodedBytes)
        longjmp(err.jump, 1);
    cinfo.mem->max_memory_to_use = long(kMaxJpegWorkingBytes);

    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        _renderFormat = PixelFormat::I8;
    } else {
        cinfo.out_color_space = JCS_RGB;
        _renderFormat = target;
    }
    jpeg_start_decompress(&cinfo);

    _width = static_cast<int>(cinfo.output_width);
    _height = static_cast<int>(cinfo.output_height);
    size_t width = cinfo.output_width;
    size_t height = cinfo.output_height;
    if (width * height * 3 > kMaxDecodedBytes)
        longjmp(err.jump, 1);
    if (_renderFormat == PixelFormat::RGB565) {
        _dataLen = static_cast<ssize_t>(width * height * 2);
        _data = static_cast<unsigned char*>(std::malloc(width * height * 2));
        row = static_cast<unsigned char*>(std::malloc(width * 3));
        if (!_data || !row)
            longjmp(err.jump, 1);
        // One scan line at a time: no full RGB888 copy of the image.
        while (cinfo.output_scanline < cinfo.output_height) {
            size_t y = cinfo.output_scanline;
            JSAMPROW rowPtr = row;
            jpeg_read_scanlines(&cinfo, &rowPtr, 1);
            unsigned char* out = _data + y * width * 2;
            for (size_t x = 0; x < width; ++x) {
                const unsigned char* p = row + x * 3;
                unsigned int v = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
                out[x * 2] = static_cast<unsigned char>(v & 0xFF);
                out[x * 2 + 1] = static_cast<unsigned char>(v >> 8);
            }
        }
        std::free(row);
        row = nullptr;
    } else {
        size_t rowBytes = width * cinfo.output_components;
        _dataLen = static_cast<ssize_t>(rowBytes * height);
        _data = static_cast<unsigned char*>(std::malloc(rowBytes * height));
        if (!_data)
            longjmp(err.jump, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rowPtr = _data + size_t(cinfo.output_scanline) * rowBytes;
            jpeg_read_scanlines(&cinfo, &rowPtr, 1);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace gx
