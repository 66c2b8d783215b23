#pragma once

namespace gx {

// Pixel formats in which texture data is uploaded. Texture2D names this type
// Texture2D::PixelFormat; the values are stored in files and reach scripts.
enum class PixelFormat : int {
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

struct PixelFormatInfo {
    unsigned int internalFormat;
    unsigned int format;
    unsigned int type;
    int bpp;
    bool compressed;
    bool alpha;
};

// The row of the pixel-format table for the format, or null for formats a texture
// cannot be created in (automatic, ETC, S3TC, ATITC, none).
inline const PixelFormatInfo* pixelFormatInfo(PixelFormat format) {
    // GL enums written out so this header needs no GL include.
    static const PixelFormatInfo kTable[] = {
        {0x80E1, 0x80E1, 0x1401, 32, false, true},        // BGRA8888
        {0x1908, 0x1908, 0x1401, 32, false, true},        // RGBA8888
        {0x1907, 0x1907, 0x1401, 24, false, false},       // RGB888
        {0x1907, 0x1907, 0x8363, 16, false, false},       // RGB565
        {0x1906, 0x1906, 0x1401, 8, false, false},        // A8
        {0x1909, 0x1909, 0x1401, 8, false, false},        // I8
        {0x190A, 0x190A, 0x1401, 16, false, true},        // AI88
        {0x1908, 0x1908, 0x8033, 16, false, true},        // RGBA4444
        {0x1908, 0x1908, 0x8034, 16, false, true},        // RGB5A1
        {0x8C00, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, false}, // PVRTC4
        {0x8C02, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, true},  // PVRTC4A
        {0x8C01, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, false}, // PVRTC2
        {0x8C03, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, true},  // PVRTC2A
    };
    int value = static_cast<int>(format);
    if (value < 1 || value > 13)
        return nullptr;
    return &kTable[value - 1];
}

} // namespace gx
