// PVR (versions 2 and 3), DDS and KTX containers.
#include "renderer/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "renderer/Configuration.h"
#include "renderer/ImageETC.h"
#include "renderer/ImagePVRTC.h"
#include "renderer/ImageS3TC.h"

namespace gx {

namespace {

// Both PVR versions have a fixed header of this length; in version 3 the metadata comes between it
// and the pixels.
constexpr ssize_t kPvrHeaderSize = 52;
// No GL takes a side this long; the limit keeps every size below in 64-bit range.
constexpr uint32_t kMaxPvrSide = 65536;

// Assembled byte by byte, so it works at unaligned addresses and on hosts of either byte order.
uint32_t readLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t readLE64(const unsigned char* p) {
    return uint64_t(readLE32(p)) | (uint64_t(readLE32(p + 4)) << 32);
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8. Zero would pass that
// test and is excluded separately.
bool isPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// A range test that relies on the order of the enum: a format of another kind placed between these
// two would be sized and decoded as PVRTC.
bool isPVRTC(PixelFormat f) {
    return f >= PixelFormat::PVRTC4 && f <= PixelFormat::PVRTC2A;
}
bool isPVRTC2(PixelFormat f) {
    return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A;
}

// Types without an entry give NONE, which the caller must refuse before sizing levels, since there
// is no bit depth to work with. No entry yields ETC, so version 2 files never take the ETC path.
PixelFormat pvr2Format(uint32_t type) {
    switch (type) {
    case 0x1A:
        return PixelFormat::BGRA8888;
    case 0x12:
        return PixelFormat::RGBA8888;
    case 0x10:
        return PixelFormat::RGBA4444;
    case 0x11:
        return PixelFormat::RGB5A1;
    case 0x13:
        return PixelFormat::RGB565;
    case 0x15:
        return PixelFormat::RGB888;
    case 0x1B:
        return PixelFormat::A8;
    case 0x16:
        return PixelFormat::I8;
    case 0x17:
        return PixelFormat::AI88;
    case 0x18:
        return PixelFormat::PVRTC2A;
    case 0x19:
        return PixelFormat::PVRTC4A;
    default:
        return PixelFormat::NONE;
    }
}

// The whole 64-bit field must match, so a known channel order with other channel widths gives NONE
// and the file is refused.
PixelFormat pvr3Format(uint64_t value) {
    switch (value) {
    case 0x0808080861726762ULL:
        return PixelFormat::BGRA8888;
    case 0x0808080861626772ULL:
        return PixelFormat::RGBA8888;
    case 0x0404040461626772ULL:
        return PixelFormat::RGBA4444;
    case 0x0105050561626772ULL:
        return PixelFormat::RGB5A1;
    case 0x0005060500626772ULL:
        return PixelFormat::RGB565;
    case 0x0008080800626772ULL:
        return PixelFormat::RGB888;
    case 0x0000000800000061ULL:
        return PixelFormat::A8;
    case 0x000000080000006CULL:
        return PixelFormat::I8;
    case 0x000008080000616CULL:
        return PixelFormat::AI88;
    case 0:
        return PixelFormat::PVRTC2;
    case 1:
        return PixelFormat::PVRTC2A;
    case 2:
        return PixelFormat::PVRTC4;
    case 3:
        return PixelFormat::PVRTC4A;
    case 6:
        return PixelFormat::ETC;
    default:
        return PixelFormat::NONE;
    }
}

// Encoded bytes of one level: blocks of 8 x 4 (PVRTC 2 bpp), 4 x 4 (PVRTC 4 bpp, ETC1)
// or single pixels, at least two blocks each way.
ssize_t pvrLevelSize(PixelFormat format, int width, int height) {
    int blockW = 1, blockH = 1, bpp;
    if (isPVRTC(format)) {
        blockW = isPVRTC2(format) ? 8 : 4;
        blockH = 4;
        bpp = isPVRTC2(format) ? 2 : 4;
    } else if (format == PixelFormat::ETC) {
        blockW = blockH = 4;
        bpp = 4;
    } else {
        bpp = pixelFormatInfo(format)->bpp;
    }
    // The minimum of two blocks matters for the small end of a PVRTC chain: a 1 x 1 level at 2 bpp
    // still takes 2 * 2 blocks of 8 * 4 * 2 / 8 = 8 bytes, 32 in all.
    ssize_t wb = std::max(width / blockW, 2);
    ssize_t hb = std::max(height / blockH, 2);
    return wb * hb * (ssize_t(blockW) * blockH * bpp / 8);
}

} // namespace

// The two signatures sit at different offsets, 44 for version 2 and 0 for version 3, so each
// loader rejects the other's files itself. Both build the levels in local variables and replace
// the pixels only after the walk succeeds.
bool Image::initWithPVRData(const unsigned char* data, ssize_t len) {
    return initWithPVRv2Data(data, len) || initWithPVRv3Data(data, len);
}

// Walks the levels of a PVR body already copied to _data. Levels the GL cannot take are
// decoded in software into their own buffers (unpack).
static bool walkPvrLevels(unsigned char* body, ssize_t available, ssize_t limit, int levelCount,
                          PixelFormat format, int width, int height, MipmapInfo* mipmaps,
                          int* numberOfMipmaps, bool* unpack) {
    Configuration* conf = Configuration::getInstance();
    bool softETC = format == PixelFormat::ETC && !conf->supportsETC();
    bool softPVRTC = isPVRTC(format) && !conf->supportsPVRTC();
    ssize_t offset = 0;
    int n = 0;
    // The limit can come from the file's header, so it is cut to the bytes really copied.
    limit = std::min(limit, available);
    // The kMipmapMax test protects the caller's fixed array whatever level count is passed in.
    while (offset < limit && n < levelCount && n < Image::kMipmapMax) {
        // The last level may be clipped to the bytes that remain; the checks below decide whether
        // a clipped level is usable.
        ssize_t size = std::min(pvrLevelSize(format, width, height), limit - offset);
        // An uncompressed level the data cuts short ends the chain: its upload would read
        // width x height pixels past the body. Compressed levels are checked by their decoder
        // below, or by GL against the length given.
        const bool compressed = isPVRTC(format) || format == PixelFormat::ETC;
        // A 4 x 4 level at 32 bpp needs 4 * 4 * 4 = 64 bytes. If the very first level falls short,
        // n is still 0 and the walk reports failure.
        if (!compressed && size < ssize_t(width) * height * (pixelFormatInfo(format)->bpp / 8))
            break;
        if (softETC || softPVRTC) {
            // The decoders read whole blocks: a level cut short by the file fails the image.
            ssize_t needed = softETC ? ssize_t((width + 3) / 4) * ((height + 3) / 4) * 8
                                     : ssize_t(pvrtcDataSize(width, height, isPVRTC2(format)));
            // ETC1 unpacks to 3 bytes per pixel and PVRTC to 4. The callers set _renderFormat to
            // RGB888 or RGBA8888 to match, so these must change together.
            size_t outLen = size_t(width) * height * (softETC ? 3 : 4);
            // Both the input length and the output size are settled before allocating, so a
            // rejected level costs no memory.
            bool fits = needed <= size && outLen <= Image::kMaxDecodedBytes;
            unsigned char* out = fits ? static_cast<unsigned char*>(std::malloc(outLen)) : nullptr;
            bool decoded = out != nullptr;
            if (decoded && softETC)
                decoded = etc1ImageDecode(body + offset, out, width, height, 3, width * 3) == 0;
            else if (decoded)
                pvrtcImageDecode(body + offset, width, height, out, isPVRTC2(format));
            // Levels decoded earlier are owned by nobody else yet, so they are released here. The
            // body remains the caller's to free on failure.
            if (!decoded) {
                std::free(out);
                for (int i = 0; i < n && *unpack; ++i)
                    std::free(mipmaps[i].address);
                *unpack = false;
                return false;
            }
            *unpack = true;
            mipmaps[n].address = out;
            mipmaps[n].len = static_cast<int>(outLen);
        } else {
            // The level points into the body, which therefore has to live as long as the mipmap
            // table.
            mipmaps[n].address = body + offset;
            mipmaps[n].len = static_cast<int>(size);
        }
        // The step is the encoded size even when the level was decoded to a larger buffer, because
        // offset counts bytes of the body.
        offset += size;
        ++n;
        // Each side halves down to 1 and stays there: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    *numberOfMipmaps = n;
    return n > 0;
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t len) {
    // The length test also covers every header read below, the furthest being the tag at bytes 44
    // to 47.
    if (len < kPvrHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    Configuration* conf = Configuration::getInstance();
    // For version 2 the setting s_pvrPremultiplied decides this; the version 3 loader looks at a
    // flag bit in the file.
    _hasPremultipliedAlpha = s_pvrPremultiplied;
    // Only the low byte selects the format; the mask drops the other bits of the word.
    PixelFormat format = pvr2Format(readLE32(data + 16) & 0xFF);
    if (format == PixelFormat::NONE)
        return false;
    // Height is stored ahead of width, here and in version 3.
    uint32_t height = readLE32(data + 4);
    uint32_t width = readLE32(data + 8);
    // Sizes outside int or zero describe no image the level walk could size.
    if (width == 0 || height == 0 || width > kMaxPvrSide || height > kMaxPvrSide)
        return false;
    if (!conf->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height)))
        return false;
    if (format == PixelFormat::BGRA8888 && !conf->supportsBGRA8888())
        return false;
    ssize_t available = len - kPvrHeaderSize;
    // malloc(0) may return null, which would look like a lack of memory. A file with an empty body
    // gets its one byte and then fails in the walk, which finds no level.
    unsigned char* body = static_cast<unsigned char*>(std::malloc(std::max<ssize_t>(available, 1)));
    if (!body)
        return false;
    std::memcpy(body, data + kPvrHeaderSize, available);
    bool unpack = false;
    MipmapInfo mipmaps[kMipmapMax];
    int count = 0;
    // No level count is taken from the header: the walk goes on until the stated data length, the
    // file or the mipmap table runs out.
    if (!walkPvrLevels(body, available, readLE32(data + 20), kMipmapMax, format, int(width), int(height),
                       mipmaps, &count, &unpack)) {
        std::free(body);
        return false;
    }
    // The old contents are given up only here, because no later step can fail. The refusals above
    // leave the existing pixels alone.
    freePixels();
    std::memcpy(_mipmaps, mipmaps, sizeof(mipmaps));
    _numberOfMipmaps = count;
    _width = int(width);
    _height = int(height);
    _renderFormat = format;
    // The walk made the same support test and wrote RGBA for these formats, so the format has to
    // follow it.
    if (isPVRTC(format) && !conf->supportsPVRTC())
        _renderFormat = PixelFormat::RGBA8888;
    // Decoded levels each have their own buffer, so the encoded body is no longer needed. _data
    // shares the first level's buffer and is not a separate allocation to free.
    if (unpack) {
        std::free(body);
        _unpack = true;
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    } else {
        // Here _data owns the whole body, and the mipmap addresses point inside it.
        _data = body;
        _dataLen = available;
    }
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t len) {
    if (len < kPvrHeaderSize || std::memcmp(data, "PVR\x03", 4) != 0)
        return false;
    Configuration* conf = Configuration::getInstance();
    PixelFormat format = pvr3Format(readLE64(data + 8));
    if (format == PixelFormat::NONE)
        return false;
    if (format == PixelFormat::BGRA8888 && !conf->supportsBGRA8888())
        return false;
    uint32_t flags = readLE32(data + 4);
    uint32_t height = readLE32(data + 24);
    uint32_t width = readLE32(data + 28);
    uint32_t levels = readLE32(data + 44);
    uint32_t metadata = readLE32(data + 48);
    // A level count of zero is refused here, while the DDS and KTX loaders treat it as one level.
    if (width == 0 || height == 0 || width > kMaxPvrSide || height > kMaxPvrSide || levels == 0)
        return false;
    // Keeps start within the file and available from going negative. With len 100, metadata of 48
    // passes and leaves an empty body, while 49 is refused. The 64-bit comparison keeps large
    // unsigned values from turning negative.
    if (metadata > uint64_t(len - kPvrHeaderSize))
        return false;
    ssize_t start = kPvrHeaderSize + ssize_t(metadata);
    ssize_t available = len - start;
    unsigned char* body = static_cast<unsigned char*>(std::malloc(std::max<ssize_t>(available, 1)));
    if (!body)
        return false;
    std::memcpy(body, data + start, available);
    bool unpack = false;
    MipmapInfo mipmaps[kMipmapMax];
    int count = 0;
    // The count is capped while still unsigned; converted first, 0xFFFFFFFF would become -1 and no
    // level would be walked. The limit is simply all the bytes after the metadata.
    if (!walkPvrLevels(body, available, available, int(std::min<uint32_t>(levels, kMipmapMax)), format,
                       int(width), int(height), mipmaps, &count, &unpack)) {
        std::free(body);
        return false;
    }
    freePixels();
    std::memcpy(_mipmaps, mipmaps, sizeof(mipmaps));
    _numberOfMipmaps = count;
    _width = int(width);
    _height = int(height);
    if (flags & 0x02)
        _hasPremultipliedAlpha = true;
    _renderFormat = format;
    // Software decoding changed the pixel layout, so the format must name what the walk wrote:
    // three bytes per pixel for ETC, four for PVRTC.
    if (format == PixelFormat::ETC && !conf->supportsETC())
        _renderFormat = PixelFormat::RGB888;
    if (isPVRTC(format) && !conf->supportsPVRTC())
        _renderFormat = PixelFormat::RGBA8888;
    if (unpack) {
        std::free(body);
        _unpack = true;
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    } else {
        _data = body;
        _dataLen = available;
    }
    return true;
}

// Decodes the levels in software to RGBA8888, whatever the GL supports. One pass adds up the
// sizes, a second decodes into a single buffer that _data owns and the mipmap entries point into.
bool Image::initWithS3TCData(const unsigned char* data, ssize_t len) {
    constexpr ssize_t kHeader = 128;
    // The 128 bytes are the DDS magic plus its header, and all the fields read below lie inside
    // them.
    if (len < kHeader)
        return false;
    uint32_t height = readLE32(data + 12);
    uint32_t width = readLE32(data + 16);
    uint32_t levels = std::max<uint32_t>(readLE32(data + 28), 1);
    S3TCDecodeFlag flag;
    if (std::memcmp(data + 84, "DXT1", 4) == 0)
        flag = S3TCDecodeFlag::DXT1;
    else if (std::memcmp(data + 84, "DXT3", 4) == 0)
        flag = S3TCDecodeFlag::DXT3;
    else if (std::memcmp(data + 84, "DXT5", 4) == 0)
        flag = S3TCDecodeFlag::DXT5;
    else
        return false; // no block size to walk the levels with
    // With sides up to 65536 the largest level decodes to 2^34 bytes, so the 64-bit totals cannot
    // overflow.
    if (width == 0 || height == 0 || width > 65536 || height > 65536)
        return false;
    int count = int(std::min<uint32_t>(levels, kMipmapMax));
    int blockBytes = s3tcBlockBytes(flag);

    // Measure first: every level's blocks must be inside the file before anything is decoded.
    ssize_t encodedTotal = 0;
    size_t decodedTotal = 0;
    {
        uint32_t w = width, h = height;
        // Stops after the 1 x 1 level even if the header claims more. From 8 x 2 the halved sides
        // run 8 x 2, 4 x 1, 2 x 0, 1 x 0, 0 x 0, which gives four levels, a zero side counting as
        // 1.
        for (int i = 0; i < count && (w || h); ++i) {
            uint32_t lw = std::max<uint32_t>(w, 1), lh = std::max<uint32_t>(h, 1);
            // Partial blocks are stored whole, so sides round up: a 5 x 5 level takes 2 x 2
            // blocks.
            encodedTotal += ssize_t((lw + 3) / 4) * ((lh + 3) / 4) * blockBytes;
            decodedTotal += size_t(lw) * lh * 4;
            w >>= 1;
            h >>= 1;
        }
    }
    // This also bounds the allocation below, since a 4 x 4 block decodes to at most 64 bytes.
    if (encodedTotal > len - kHeader)
        return false;
    unsigned char* out = static_cast<unsigned char*>(std::calloc(decodedTotal, 1));
    if (!out)
        return false;
    _data = out;
    _dataLen = ssize_t(decodedTotal);
    _width = int(width);
    _height = int(height);
    _renderFormat = PixelFormat::RGBA8888;
    const unsigned char* in = data + kHeader;
    size_t decodedOffset = 0;
    uint32_t w = width, h = height;
    int n = 0;
    // Must step through the same levels and sizes as the measuring loop, because the input check
    // and the buffer size rest on those totals.
    for (; n < count && (w || h); ++n) {
        uint32_t lw = std::max<uint32_t>(w, 1), lh = std::max<uint32_t>(h, 1);
        s3tcImageDecode(in, out + decodedOffset, int(lw), int(lh), flag);
        _mipmaps[n].address = out + decodedOffset;
        _mipmaps[n].len = int(size_t(lw) * lh * 4);
        decodedOffset += size_t(lw) * lh * 4;
        in += size_t((lw + 3) / 4) * ((lh + 3) / 4) * blockBytes;
        w >>= 1;
        h >>= 1;
    }
    // n can be below count when the chain reached 1 x 1 early, and entries past n were not filled
    // in.
    _numberOfMipmaps = n;
    return true;
}

// Where the GL takes the format, the encoded bytes are kept and the mipmaps point into them;
// otherwise the levels are decoded to RGBA8888. Both ways use one buffer, owned by _data.
bool Image::initWithATITCData(const unsigned char* data, ssize_t len) {
    constexpr ssize_t kHeader = 64;
    // The extra 4 bytes are the size word ahead of the first level, which has to be present even
    // without key/value data.
    if (len < kHeader + 4)
        return false;
    uint32_t internalFormat = readLE32(data + 28);
    uint32_t width = readLE32(data + 36);
    uint32_t height = readLE32(data + 40);
    uint32_t levels = std::max<uint32_t>(readLE32(data + 56), 1);
    uint32_t keyValue = readLE32(data + 60);
    ATITCDecodeFlag flag;
    PixelFormat hwFormat;
    switch (internalFormat) {
    case 0x8C92:
        flag = ATITCDecodeFlag::ATC_RGB;
        hwFormat = PixelFormat::ATC_RGB;
        break;
    case 0x8C93:
        flag = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
        hwFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
        break;
    case 0x87EE:
        flag = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
        hwFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
        break;
    default:
        return false;
    }
    if (width == 0 || height == 0 || width > 65536 || height > 65536)
        return false;
    if (keyValue > uint64_t(len - kHeader - 4))
        return false;
    // Skips the key/value data and the first level's size word: with 20 bytes of key data, start
    // is 64 + 20 + 4 = 88. The word itself is not read, as sizes are worked out from the
    // dimensions.
    ssize_t start = kHeader + ssize_t(keyValue) + 4;
    int count = int(std::min<uint32_t>(levels, kMipmapMax));
    int blockBytes = atitcBlockBytes(flag);

    // Each level is followed by the next level's 4-byte size word; all must be present.
    ssize_t encodedTotal = 0;
    size_t decodedTotal = 0;
    {
        uint32_t w = width, h = height;
        // Unlike the DDS loop this does not stop at 1 x 1: every level counted in the header must
        // be in the file, with sides held at 1.
        for (int i = 0; i < count; ++i) {
            uint32_t lw = std::max<uint32_t>(w, 1), lh = std::max<uint32_t>(h, 1);
            // The last level has no size word after it. Two levels from 8 x 8 with 16-byte blocks
            // come to 64 + 4 + 16 = 84 bytes.
            encodedTotal += ssize_t((lw + 3) / 4) * ((lh + 3) / 4) * blockBytes + (i + 1 < count ? 4 : 0);
            decodedTotal += size_t(lw) * lh * 4;
            w >>= 1;
            h >>= 1;
        }
    }
    if (encodedTotal > len - start)
        return false;
    bool hardware = Configuration::getInstance()->supportsATITC();
    size_t bufferLen = hardware ? size_t(encodedTotal) : decodedTotal;
    unsigned char* out = static_cast<unsigned char*>(std::calloc(std::max<size_t>(bufferLen, 1), 1));
    if (!out)
        return false;
    // Copies the levels with the size words between them, so offsets in out equal offsets from
    // start in the file.
    if (hardware)
        std::memcpy(out, data + start, size_t(encodedTotal));
    _data = out;
    _dataLen = ssize_t(bufferLen);
    _width = int(width);
    _height = int(height);
    _renderFormat = hardware ? hwFormat : PixelFormat::RGBA8888;
    size_t inOffset = 0, outOffset = 0;
    uint32_t w = width, h = height;
    for (int n = 0; n < count; ++n) {
        uint32_t lw = std::max<uint32_t>(w, 1), lh = std::max<uint32_t>(h, 1);
        size_t encodedSize = size_t((lw + 3) / 4) * ((lh + 3) / 4) * blockBytes;
        if (hardware) {
            // Addressed by inOffset because the buffer mirrors the file; the length leaves out the
            // size word that follows.
            _mipmaps[n].address = out + inOffset;
            _mipmaps[n].len = int(encodedSize);
        } else {
            // Decoded levels are packed without gaps, so input and output advance by separate
            // offsets.
            atitcImageDecode(data + start + inOffset, out + outOffset, int(lw), int(lh), flag);
            _mipmaps[n].address = out + outOffset;
            _mipmaps[n].len = int(size_t(lw) * lh * 4);
            outOffset += size_t(lw) * lh * 4;
        }
        // The 4 steps over the next level's size word. After the last level the offset points past
        // the data but is not used again.
        inOffset += encodedSize + 4;
        w >>= 1;
        h >>= 1;
    }
    _numberOfMipmaps = count;
    return true;
}

} // namespace gx
