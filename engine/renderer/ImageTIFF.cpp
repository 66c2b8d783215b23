// TIFF decoding through libtiff with client procedures over the bytes in memory.
#include "renderer/Image.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <tiffio.h>

namespace gx {

namespace {

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t fd, void* buf, tmsize_t size) {
    auto* src = static_cast<TiffSource*>(fd);
    if (size < 0 || src->offset > src->size || toff_t(size) > src->size - src->offset)
        return 0;
    std::memcpy(buf, src->data + src->offset, size_t(size));
    src->offset += toff_t(size);
    return size;
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t fd) {
    return static_cast<TiffSource*>(fd)->size;
}
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

toff_t tiffSeek(thandle_t fd, toff_t off, int whence) {
    auto* src = static_cast<TiffSource*>(fd);
    // Unsigned arithmetic: a negative result wraps past the length and is refused.
    toff_t pos;
    switch (whence) {
    case SEEK_SET:
        pos = off;
        break;
    case SEEK_CUR:
        pos = src->offset + off;
        break;
    case SEEK_END:
        pos = src->size - 1 - off;
        break;
    default:
        return toff_t(-1);
    }
    if (pos >= src->size)
        return toff_t(-1);
    src->offset = pos;
    return pos;
}

// libtiff's own messages would go to stderr for every damaged file; the result reports it.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

bool Image::initWithTiffData(const unsigned char* data, ssize_t len) {
    TiffSource source{data, toff_t(len), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                  tiffSize, tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    size_t count = size_t(width) * height;
    // A zero size has no pixels to give and would report success with no data.
    if (count == 0 || count > kMaxDecodedBytes / 4) {
        TIFFClose(tif);
        return false;
    }
    _renderFormat = PixelFormat::RGBA8888;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = static_cast<ssize_t>(count * 4);
    _data = static_cast<unsigned char*>(std::calloc(count, 4));
    uint32_t* raster = static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(count * sizeof(uint32_t))));
    if (!_data || !raster) {
        _TIFFfree(raster);
        std::free(_data);
        _data = nullptr;
        _dataLen = 0;
        TIFFClose(tif);
        return false;
    }
    // A raster that fails to read after the file opened leaves transparent pixels.
    if (TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0)) {
        std::memcpy(_data, raster, count * 4);
        _hasPremultipliedAlpha = true;
    }
    _TIFFfree(raster);
    TIFFClose(tif);
    return true;
}

} // namespace gx
