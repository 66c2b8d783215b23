/*
 * Turns the bytes of an image file into a pixel buffer with its size and pixel format. The file
 * and memory entry points meet in initWithImageData, which clears the old picture, inflates a
 * zlib, GXZ or gzip wrapper if there is one and passes the plain bytes to decode. There
 * detectFormat picks the decoder by signature, with TGA as the fallback. The decoders shown leave
 * their result in _data, _dataLen, _width, _height and _renderFormat, and freePixels releases the
 * buffers as _unpack tells it. PTX and APPEND are containers that put a prefix before other image
 * data.
 */
#include "renderer/Image.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Data.h"
#include "base/Log.h"
#include "io/CompressedDataUtils.h"
#include "io/FileUtils.h"
#include "renderer/Configuration.h"
#include "renderer/ImageETC.h"
#include "renderer/ImageTGA.h"

namespace gx {

namespace {

bool g_pngPremultiplied = true;
int g_jpgPixelFormat = static_cast<int>(PixelFormat::RGB888);

bool startsWith(const unsigned char* data, ssize_t len, ssize_t offset, const char* magic, ssize_t magicLen) {
    return offset + magicLen <= len && std::memcmp(data + offset, magic, magicLen) == 0;
}

// The cast makes the value signed: bytes FF FF give -1, which the size check in initWithAppendData
// then refuses.
int readLE16s(const unsigned char* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}
uint32_t readLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

bool Image::s_pvrPremultiplied = false;
// When true, initWithETCData decodes in software even where the configuration reports ETC support.
bool Image::s_loadDecodeETC = false;

Image::Image() = default;

Image::~Image() {
    freePixels();
    if (_alphaImage)
        _alphaImage->release();
}

void Image::freePixels() {
    // With _unpack set, each mipmap level is its own allocation and _data is not freed separately;
    // otherwise _data is the one allocation and the level entries are just cleared.
    if (_unpack) {
        for (int i = 0; i < _numberOfMipmaps; ++i)
            std::free(_mipmaps[i].address);
    } else {
        std::free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _unpack = false;
    for (auto& m : _mipmaps)
        m = MipmapInfo();
    _numberOfMipmaps = 0;
}

bool Image::initWithImageFile(const std::string& path) {
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    if (data.isNull())
        return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithFullPath(const std::string& fullPath) {
    _filePath = fullPath;
    Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    if (data.isNull())
        return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen <= 0)
        return false;
    // A second decode starts clean: nothing of the previous image may describe this one.
    freePixels();
    _width = _height = 0;
    _renderFormat = PixelFormat::NONE;
    _hasPremultipliedAlpha = false;
    _appendType = 0;
    _ptxRealSize = Size();
    if (_alphaImage) {
        _alphaImage->release();
        _alphaImage = nullptr;
    }

    unsigned char* unpacked = nullptr;
    ssize_t unpackedLen = dataLen;
    bool wrapped = true;
    if (CompressedDataUtils::isZlibWrappedBuffer(data, dataLen))
        unpackedLen = CompressedDataUtils::inflateZlibWrappedBuffer(data, dataLen, &unpacked);
    else if (CompressedDataUtils::isGXZBuffer(data, dataLen))
        unpackedLen = CompressedDataUtils::inflateGXZBuffer(data, dataLen, &unpacked);
    else if (CompressedDataUtils::isGZipBuffer(data, dataLen))
        unpackedLen = CompressedDataUtils::inflateMemory(data, dataLen, &unpacked);
    else
        wrapped = false;

    // A wrapper that was recognised but did not inflate is a failure; its bytes are not tried as
    // an image.
    if (wrapped && (!unpacked || unpackedLen <= 0)) {
        std::free(unpacked);
        return false;
    }
    bool ok = decode(wrapped ? unpacked : data, unpackedLen);
    // The inflated buffer ends here, so a decoder has to copy whatever it keeps. For plain input
    // unpacked is null and free does nothing.
    std::free(unpacked);
    return ok;
}

bool Image::decode(const unsigned char* data, ssize_t len) {
    _fileType = detectFormat(data, len);
    switch (_fileType) {
    case Format::PTX:
    case Format::APPEND: {
        int code = _fileType == Format::PTX ? initWithPTXData(data, len) : initWithAppendData(data, len);
        if (code != 0) {
            logToSystem("GXImage初始化纹理失败，error : %d", code);
            return false;
        }
        return true;
    }
    case Format::NJPG:
        // Skips the four-byte NJPG tag before the JPEG stream. The pixel format is fixed here and
        // ignores the default set for JPG.
        return initWithJpgData(data + 4, len - 4, PixelFormat::RGB565);
    case Format::PNG:
        return initWithPngData(data, len);
    case Format::JPG:
        return initWithJpgData(data, len, static_cast<PixelFormat>(g_jpgPixelFormat));
    case Format::TIFF:
        return initWithTiffData(data, len);
    case Format::WEBP:
        return initWithWebpData(data, len);
    case Format::PVR:
        return initWithPVRData(data, len);
    case Format::ETC:
        return initWithETCData(data, len);
    case Format::S3TC:
        return initWithS3TCData(data, len);
    case Format::ATITC:
        return initWithATITCData(data, len);
    default:
        // UNKNOWN lands here: TGA has no signature at its start, so the parser has to decide, and
        // initWithTGAData sets the file type on success.
        return initWithTGAData(data, len);
    }
}

bool Image::initWithRawData(const unsigned char* data, ssize_t /*dataLen*/, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti) {
    // Negative sizes are refused too: they cannot describe a buffer.
    if (!data || width <= 0 || height <= 0)
        return false;
    freePixels();
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = preMulti;
    _renderFormat = PixelFormat::RGBA8888;
    _dataLen = ssize_t(width) * height * 4;
    _data = static_cast<unsigned char*>(std::malloc(_dataLen));
    if (!_data) {
        _dataLen = 0;
        return false;
    }
    std::memcpy(_data, data, _dataLen);
    return true;
}

// --- format tests ---------------------------------------------------------

bool Image::isPng(const unsigned char* data, ssize_t len) {
    static const char kSig[] = "\x89PNG\r\n\x1a\n";
    return len > 8 && std::memcmp(data, kSig, 8) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t len) {
    return len > 4 && data[0] == 0xFF && data[1] == 0xD8;
}

bool Image::isTiff(const unsigned char* data, ssize_t len) {
    return len > 4 && (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0);
}

bool Image::isWebp(const unsigned char* data, ssize_t len) {
    return len > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool Image::isPvr(const unsigned char* data, ssize_t len) {
    // A version 2 header carries its tag at byte 44, a version 3 header at byte 0; both are 52
    // bytes long, hence the minimum length.
    return len >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0);
}

bool Image::isEtc(const unsigned char* data, ssize_t len) {
    return len >= kPkmHeaderSize && pkmIsValid(data);
}

bool Image::isS3TC(const unsigned char* data, ssize_t len) {
    return startsWith(data, len, 0, "DDS", 3);
}

bool Image::isATITC(const unsigned char* data, ssize_t len) {
    return startsWith(data, len, 1, "KTX", 3);
}

bool Image::isPtx(const unsigned char* data, ssize_t len) {
    // The tests of isPvr moved by the 12-byte PTX prefix: 44 + 12 = 56 and 52 + 12 = 64.
    return len >= 64 && (std::memcmp(data + 56, "PVR!", 4) == 0 || std::memcmp(data + 12, "PVR\x03", 4) == 0);
}

bool Image::isAppend(const unsigned char* data, ssize_t len) {
    // One type byte comes before the PKM header. The length is checked first because pkmIsValid
    // reads the header without knowing the buffer's size.
    if (len >= 1 + kPkmHeaderSize && pkmIsValid(data + 1))
        return true;
    if (len <= 8)
        return false;
    return (data[0] == 4 && std::memcmp(data + 1, "565", 3) == 0) ||
           (data[0] == 5 && std::memcmp(data + 1, "4x4", 3) == 0) ||
           (data[0] == 6 && std::memcmp(data + 1, "8x4", 3) == 0);
}

bool Image::isNJpg(const unsigned char* data, ssize_t len) {
    return len > 8 && std::memcmp(data, "NJPG", 4) == 0 && data[4] == 0xFF && data[5] == 0xD8;
}

// The first match wins, so the order matters: PTX, APPEND and NJPG, which put a prefix before
// other data, are asked before the plain PVR, ETC and JPG tests.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t len) {
    if (!data || len <= 0)
        return Format::UNKNOWN;
    if (isPtx(data, len))
        return Format::PTX;
    if (isAppend(data, len))
        return Format::APPEND;
    if (isNJpg(data, len))
        return Format::NJPG;
    if (isPng(data, len))
        return Format::PNG;
    if (isJpg(data, len))
        return Format::JPG;
    if (isTiff(data, len))
        return Format::TIFF;
    if (isWebp(data, len))
        return Format::WEBP;
    if (isPvr(data, len))
        return Format::PVR;
    if (isEtc(data, len))
        return Format::ETC;
    if (isS3TC(data, len))
        return Format::S3TC;
    if (isATITC(data, len))
        return Format::ATITC;
    return Format::UNKNOWN;
}

// --- the system's own formats and the small ones ----------------------------

bool Image::initWithETCData(const unsigned char* data, ssize_t len) {
    if (len < kPkmHeaderSize || !pkmIsValid(data))
        return false;
    int width = static_cast<int>(pkmGetWidth(data));
    int height = static_cast<int>(pkmGetHeight(data));
    if (width == 0 || height == 0)
        return false;
    // Where the configuration reports ETC support and software decoding is not switched on, only
    // pictures of up to 16 pixels are decoded: 4 x 4 passes, 8 x 4 is refused.
    if (Configuration::getInstance()->supportsETC() && !s_loadDecodeETC && width * height > 16)
        return false;
    // The blocks must all be present; a short file would make the decoder read past it.
    ssize_t blocks = ssize_t((width + 3) / 4) * ((height + 3) / 4);
    // A block covers 4 x 4 pixels in 8 bytes and partial blocks count whole: 10 x 6 pixels need 3
    // x 2 blocks, 48 bytes.
    if (len - kPkmHeaderSize < blocks * 8)
        return false;
    _width = width;
    _height = height;
    _dataLen = ssize_t(width) * height * 2;
    _data = static_cast<unsigned char*>(std::malloc(_dataLen));
    // The stride of width * 2 matches the two bytes of an RGB565 pixel. The cleanup serves both
    // failures, as free accepts the null of a failed malloc.
    if (!_data || etc1ImageDecode(data + kPkmHeaderSize, _data, width, height, 2, width * 2) != 0) {
        std::free(_data);
        _data = nullptr;
        _dataLen = 0;
        return false;
    }
    _renderFormat = PixelFormat::RGB565;
    return true;
}

bool Image::initWithTGAData(const unsigned char* data, ssize_t len) {
    TGAImage* tga = tgaLoadFromData(data, len);
    if (!tga)
        return false;
    bool ok = false;
    if (tga->status == TGA_OK) {
        PixelFormat format = PixelFormat::NONE;
        // Types 2 and 10 are true colour, plain and run-length coded; type 3 is greyscale, taken
        // at 8 bits only. Anything else leaves the format NONE and fails.
        if (tga->type == 2 || tga->type == 10) {
            if (tga->pixelDepth == 32)
                format = PixelFormat::RGBA8888;
            else if (tga->pixelDepth == 24)
                format = PixelFormat::RGB888;
            else if (tga->pixelDepth == 16)
                format = PixelFormat::RGB5A1;
        } else if (tga->type == 3 && tga->pixelDepth == 8) {
            format = PixelFormat::I8;
        }
        if (format != PixelFormat::NONE) {
            _renderFormat = format;
            _width = tga->width;
            _height = tga->height;
            _dataLen = ssize_t(_width) * _height * (tga->pixelDepth / 8);
            // The pixel buffer changes owner: clearing the pointer in tga keeps tgaDestroy below
            // from reaching what _data now holds.
            _data = tga->imageData;
            tga->imageData = nullptr;
            _fileType = Format::TGA;
            ok = true;
        }
    }
    tgaDestroy(tga);
    return ok;
}

// Relies on isPtx having required 64 bytes, which keeps the prefix reads and the 12-byte skip
// inside the buffer.
int Image::initWithPTXData(const unsigned char* data, ssize_t len) {
    if (!data || len <= 0)
        return -20002;
    _numberOfMipmaps = 0;
    _width = 0;
    _height = 0;
    _hasPremultipliedAlpha = true;
    uint32_t realWidth = readLE32(data + 4);
    uint32_t realHeight = readLE32(data + 8);
    if (!initWithPVRv2Data(data + 12, len - 12))
        return -20001;
    // The prefix states a size of its own beside the one in the PVR data; it is kept only once
    // that data has decoded.
    _ptxRealSize = Size(static_cast<float>(realWidth), static_cast<float>(realHeight));
    return 0;
}

// The first byte chooses the layout: 4 to 6 are raw pixels, 3 is two ETC pictures in a row, and
// other values mean one ETC picture. The result is 0 or a negative code.
int Image::initWithAppendData(const unsigned char* data, ssize_t len) {
    if (!data || len <= 0)
        return -2;
    int type = data[0];
    _appendType = type;
    _hasPremultipliedAlpha = type != 0;

    if (type >= 4 && type <= 6 && len > 8) {
        // Raw pixel containers: refuse sizes the pixel bytes do not cover, so an upload
        // never reads past the buffer.
        int width = readLE16s(data + 4);
        int height = readLE16s(data + 6);
        int bytesPerPixel = type == 6 ? 4 : 2;
        ssize_t pixels = len - 8;
        if (width <= 0 || height <= 0 || pixels < ssize_t(width) * height * bytesPerPixel)
            return -30002;
        // All bytes after the 8-byte header are copied, so _dataLen can be larger than width x
        // height needs.
        _data = static_cast<unsigned char*>(std::malloc(pixels));
        if (!_data)
            return -30002;
        std::memcpy(_data, data + 8, pixels);
        _dataLen = pixels;
        _width = width;
        _height = height;
        _renderFormat =
            type == 4 ? PixelFormat::RGB565 : (type == 5 ? PixelFormat::RGBA4444 : PixelFormat::RGBA8888);
        // Cleared again, so after a successful load getAppendType is non-zero only for ETC
        // layouts; the premultiplied flag stays set.
        _appendType = 0;
        return 0;
    }
    if (type == 3) {
        // Colour and alpha share the bytes after the type byte equally: len 49 gives two pictures
        // of 24 bytes.
        ssize_t half = (len - 1) / 2;
        if (!initWithETCData(data + 1, half))
            return -30001;
        if (!_alphaImage)
            _alphaImage = new (std::nothrow) Image();
        if (!_alphaImage)
            return -30001;
        return _alphaImage->initWithETCData(data + 1 + half, half) ? 0 : -30001;
    }
    return initWithETCData(data + 1, len - 1) ? 0 : -30001;
}

void Image::premultiplyAlpha() {
    unsigned char* p = _data;
    // Expects four-byte pixels with alpha last; a tail shorter than four bytes is left alone.
    for (ssize_t i = 0; i + 3 < _dataLen; i += 4) {
        // Adding 1 lets a shift by 8 replace the division by 255: alpha 255 keeps 200 as 200,
        // alpha 127 halves it to 100 and alpha 0 gives 0.
        unsigned int a = p[i + 3] + 1;
        p[i] = static_cast<unsigned char>((p[i] * a) >> 8);
        p[i + 1] = static_cast<unsigned char>((p[i + 1] * a) >> 8);
        p[i + 2] = static_cast<unsigned char>((p[i + 2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

// --- table answers and settings ---------------------------------------------

int Image::getBitPerPixel() const {
    const PixelFormatInfo* info = pixelFormatInfo(_renderFormat);
    return info ? info->bpp : 0;
}

bool Image::hasAlpha() const {
    const PixelFormatInfo* info = pixelFormatInfo(_renderFormat);
    return info && info->alpha;
}

bool Image::isCompressed() const {
    const PixelFormatInfo* info = pixelFormatInfo(_renderFormat);
    return info && info->compressed;
}

void Image::setPNGPremultipliedAlphaEnabled(bool enabled) {
    g_pngPremultiplied = enabled;
}
bool Image::isPNGPremultipliedAlphaEnabled() {
    return g_pngPremultiplied;
}
void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_pvrPremultiplied = haveAlphaPremultiplied;
}
void Image::setLoadDecodeETC(bool decode) {
    s_loadDecodeETC = decode;
}

void Image::setDefaultJPGPixelFormat(int format) {
    // This filter is what lets decode cast the stored int straight back to a PixelFormat.
    if (format == static_cast<int>(PixelFormat::RGB888) || format == static_cast<int>(PixelFormat::RGB565))
        g_jpgPixelFormat = format;
}

int Image::getDefaultJPGPixelFormat() {
    return g_jpgPixelFormat;
}

} // namespace gx
