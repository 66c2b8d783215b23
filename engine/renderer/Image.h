#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "math/Size.h"
#include "renderer/PixelFormat.h"

namespace gx {

struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

// Pixel data decoded from the bytes of an image file. The format is found from the
// bytes, never the name. One thread uses an image at a time.
class Image : public Ref {
public:
    enum class Format : int {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        PTX = 10,
        APPEND = 11,
        NJPG = 12,
        UNKNOWN = 13,
    };

    static constexpr int kMipmapMax = 16;
    // Decoded pixel buffers above this fail: a forged header must not exhaust memory.
    static constexpr size_t kMaxDecodedBytes = size_t(1) << 30;

    Image();
    ~Image() override;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool initWithImageFile(const std::string& path);
    // Same without resolving the path; the texture loader thread uses it.
    bool initWithFullPath(const std::string& fullPath);
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height x 4 bytes as RGBA8888; length and bitsPerComponent unused.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    // From the pixel-format table; 0 / false for formats outside it.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    Image* getAlphaImage() const { return _alphaImage; }
    Size getPTXRealSize() const { return _ptxRealSize; }
    int getAppendType() const { return _appendType; }

    // Writes PNG when the lower-cased name contains ".png", JPEG otherwise.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    static void setPNGPremultipliedAlphaEnabled(bool enabled);
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static void setLoadDecodeETC(bool decode);
    // Accepts RGB888 and RGB565 only; anything else leaves the setting unchanged.
    static void setDefaultJPGPixelFormat(int format);
    static bool isPNGPremultipliedAlphaEnabled();
    static int getDefaultJPGPixelFormat();

    // Format tests; each reads only bytes inside the buffer.
    static bool isPng(const unsigned char* data, ssize_t len);
    static bool isJpg(const unsigned char* data, ssize_t len);
    static bool isTiff(const unsigned char* data, ssize_t len);
    static bool isWebp(const unsigned char* data, ssize_t len);
    static bool isPvr(const unsigned char* data, ssize_t len);
    static bool isEtc(const unsigned char* data, ssize_t len);
    static bool isS3TC(const unsigned char* data, ssize_t len);
    static bool isATITC(const unsigned char* data, ssize_t len);
    static bool isPtx(const unsigned char* data, ssize_t len);
    static bool isAppend(const unsigned char* data, ssize_t len);
    static bool isNJpg(const unsigned char* data, ssize_t len);
    static Format detectFormat(const unsigned char* data, ssize_t len);

private:
    void freePixels();
    bool decode(const unsigned char* data, ssize_t len);

    bool initWithJpgData(const unsigned char* data, ssize_t len, PixelFormat target);
    bool initWithPngData(const unsigned char* data, ssize_t len);
    bool initWithTiffData(const unsigned char* data, ssize_t len);
    bool initWithWebpData(const unsigned char* data, ssize_t len);
    bool initWithPVRData(const unsigned char* data, ssize_t len);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t len);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t len);
    bool initWithETCData(const unsigned char* data, ssize_t len);
    bool initWithS3TCData(const unsigned char* data, ssize_t len);
    bool initWithATITCData(const unsigned char* data, ssize_t len);
    bool initWithTGAData(const unsigned char* data, ssize_t len);
    int initWithPTXData(const unsigned char* data, ssize_t len);
    int initWithAppendData(const unsigned char* data, ssize_t len);
    void premultiplyAlpha();

    bool saveImageToPNG(const std::string& filePath, bool isToRGB);
    bool saveImageToJPG(const std::string& filePath);

    static bool s_pvrPremultiplied;
    static bool s_loadDecodeETC;

    unsigned char* _data = nullptr;
    ssize_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[kMipmapMax];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
    Image* _alphaImage = nullptr;
    Size _ptxRealSize;
    int _appendType = 0;
};

} // namespace gx
