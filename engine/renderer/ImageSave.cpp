// Saving to PNG (libpng) and JPEG (libjpeg), written in one step through the file gate.
#include "renderer/Image.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "base/Log.h"
#include "io/WritableFolders.h"

namespace gx {

namespace {

// Through the file gate: under a temporary name renamed over the file, so readers never see
// half a file, and never through a link planted below the writable folders.
bool writeAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
    return WritableFolders::writeFile(path, bytes.data(), bytes.size(), "save the image as");
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}
void pngWriteError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWriteWarning(png_structp, png_const_charp) {}

struct JpegWriteError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};
void jpegWriteErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegWriteError*>(cinfo->err)->jump, 1);
}

// 8-bit RGB or RGBA rows of the image: alpha dropped for 24 bits; premultiplied
// colours brought back to straight alpha, as PNG stores them.
std::vector<unsigned char> packPixels(const unsigned char* data, int width, int height, bool srcAlpha,
                                      bool keepAlpha) {
    int srcBpp = srcAlpha ? 4 : 3;
    int dstBpp = keepAlpha ? 4 : 3;
    size_t count = size_t(width) * height;
    std::vector<unsigned char> out(count * dstBpp);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* s = data + i * srcBpp;
        unsigned char* d = out.data() + i * dstBpp;
        if (keepAlpha) {
            unsigned int a = s[3];
            for (int c = 0; c < 3; ++c)
                d[c] = a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (s[c] * 255u + a / 2) / a));
            d[3] = s[3];
        } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}

} // namespace

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
    // Only 8-bit RGB and RGBA data can be written as they are; other formats would be
    // read past their end.
    if (!_data || (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888)) {
        log("Image: saveToFile needs RGBA8888 or RGB888 data: %s", filename.c_str());
        return false;
    }
    std::string lower = filename;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bool ok = lower.find(".png") != std::string::npos ? saveImageToPNG(filename, isToRGB)
                                                      : saveImageToJPG(filename);
    if (!ok)
        log("Image: cannot write %s", filename.c_str());
    return ok;
}

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB) {
    bool keepAlpha = hasAlpha() && !isToRGB;
    std::vector<unsigned char> pixels = packPixels(_data, _width, _height, hasAlpha(), keepAlpha);
    std::vector<unsigned char> encoded;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngWriteError, pngWriteWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoded, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(_width), png_uint_32(_height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t rowBytes = size_t(_width) * (keepAlpha ? 4 : 3);
    for (int y = 0; y < _height; ++y)
        png_write_row(png, pixels.data() + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return writeAtomically(filePath, encoded);
}

bool Image::saveImageToJPG(const std::string& filePath) {
    std::vector<unsigned char> pixels = packPixels(_data, _width, _height, hasAlpha(), false);
    jpeg_compress_struct cinfo;
    JpegWriteError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegWriteErrorExit;
    // Address-taken, so its value survives the error jump; libjpeg leaves it to us to free.
    struct {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
    } mem;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem.buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem.buffer, &mem.size);
    cinfo.image_width = JDIMENSION(_width);
    cinfo.image_height = JDIMENSION(_height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    size_t rowBytes = size_t(_width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels.data() + cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<unsigned char> encoded(mem.buffer, mem.buffer + mem.size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem.buffer);
    return writeAtomically(filePath, encoded);
}

} // namespace gx
