// Damaged and truncated files must fail or decode, never crash (run under AddressSanitizer).
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "renderer/Image.h"
#include "TestPaths.h"

using namespace gx;
using namespace imgtest;

namespace {

// Accepts either outcome of the decode. After a success it reads through the reported data, so a
// length larger than the buffer shows up as a bad read under AddressSanitizer.
void decodeOnce(const Bytes& b) {
    Image* img = new Image();
    if (img->initWithImageData(b.data(), ssize_t(b.size()))) {
        // What a decode reports must describe memory that exists.
        if (img->getDataLen() > 0) {
            EXPECT_NE(img->getData(), nullptr);
        }
        // The volatile sink keeps the compiler from dropping the reads. One byte in seven is
        // enough to walk the whole range cheaply.
        volatile unsigned char sink = 0;
        for (ssize_t i = 0; i < img->getDataLen(); i += 7)
            sink = sink + img->getData()[i];
    }
    img->release();
}

// Builds one small, well-formed file per format or container, paired with the name that
// SCOPED_TRACE prints. The damage tests start from these, so that a decoder gets past the magic
// and into its real parsing.
std::vector<std::pair<const char*, Bytes>> fixtures() {
    Bytes rgba;
    for (int i = 0; i < 8 * 8; ++i)
        rgba.insert(rgba.end(), {(unsigned char)i, (unsigned char)(i * 3), 90, (unsigned char)(i * 4)});
    Bytes rgb;
    for (int i = 0; i < 16 * 16; ++i)
        rgb.insert(rgb.end(), {(unsigned char)i, 70, (unsigned char)(255 - i)});
    Bytes png = encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    Bytes jpg = encodeJpeg(16, 16, 3, rgb);
    Bytes njpg = {'N', 'J', 'P', 'G'};
    njpg.insert(njpg.end(), jpg.begin(), jpg.end());
    // A PTX file is a 12-byte prefix in front of a complete PVR.
    Bytes ptx(12, 0);
    Bytes pvr2 = makePvr2(8, 8, 0x12, Bytes(8 * 8 * 4 + 4 * 4 * 4, 3));
    ptx.insert(ptx.end(), pvr2.begin(), pvr2.end());
    // Marker 3 announces two PKM files back to back, colour first and alpha second.
    Bytes append = {3};
    Bytes pkm = makePkm(8, 8, Bytes(32, 0x5C));
    append.insert(append.end(), pkm.begin(), pkm.end());
    append.insert(append.end(), pkm.begin(), pkm.end());
    Bytes dds(128, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    putLE32(dds, 12, 8);
    putLE32(dds, 16, 8);
    putLE32(dds, 28, 4);
    std::memcpy(dds.data() + 84, "DXT5", 4);
    // DXT5 takes 16 bytes per 4 x 4 block: four blocks for the 8 x 8 level, then one block for
    // each of the three smaller levels.
    dds.resize(128 + 16 * 4 + 16 * 3, 0x3C);
    Bytes ktx(64, 0);
    std::memcpy(ktx.data() + 1, "KTX", 3);
    putLE32(ktx, 28, 0x87EE);
    putLE32(ktx, 36, 8);
    putLE32(ktx, 40, 8);
    putLE32(ktx, 56, 2);
    // Two levels, each a 4-byte size field followed by its blocks: 64 bytes for 8 x 8 and 16 for 4
    // x 4.
    ktx.resize(64 + 4 + 64 + 4 + 16, 0x81);
    Bytes tga(18, 0);
    tga[2] = 10;
    tga[12] = 4;
    tga[14] = 4;
    tga[16] = 32;
    // 0x82 is a run of 3 pixels, so six packets give 18 for an image of 16 and the last run
    // reaches past the end.
    for (int i = 0; i < 6; ++i)
        tga.insert(tga.end(), {0x82, 1, 2, 3, 4});
    return {
        {"png", png},
        {"gzip png", gzipCompress(png)},
        {"jpeg", jpg},
        {"njpg", njpg},
        {"tiff", encodeTiff(4, 4, Bytes(rgba.begin(), rgba.begin() + 64))},
        {"webp", encodeWebpLossless(8, 8, rgba, true)},
        {"pvr2", pvr2},
        {"pvr3", makePvr3(8, 8, 0x0808080861626772ULL, 2, 4, Bytes(8 * 8 * 4 + 64 * 3, 9), 12)},
        {"pvr3 etc", makePvr3(8, 8, 6, 0, 2, Bytes(64, 0x27))},
        {"ptx", ptx},
        {"append", append},
        {"raw 565", Bytes({4, '5', '6', '5', 2, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"pkm", pkm},
        {"dds", dds},
        {"ktx", ktx},
        {"tga", tga},
    };
}

} // namespace

TEST(ImageCorrupt, TruncatedFilesFailCleanly) {
    for (const auto& f : fixtures()) {
        SCOPED_TRACE(f.first);
        // Every prefix of the smaller files; a stride through the larger ones.
        size_t step = f.second.size() > 2000 ? 13 : 1;
        // Starts with the empty file, where data() may be null, and stops short of the complete
        // one.
        for (size_t n = 0; n < f.second.size(); n += step)
            decodeOnce(Bytes(f.second.begin(), f.second.begin() + n));
    }
}

// Replaces one byte at a time, working on a fresh copy so that damage never adds up. The first 160
// bytes cover the fixed headers, at no more than 480 decodes per fixture.
TEST(ImageCorrupt, DamagedBytesFailCleanly) {
    for (const auto& f : fixtures()) {
        SCOPED_TRACE(f.first);
        size_t limit = std::min<size_t>(f.second.size(), 160);
        for (size_t i = 0; i < limit; ++i) {
            // Zero empties a field, 0xFF fills it, and 0x80 in a top byte turns a signed size
            // negative.
            for (unsigned char v : {0x00, 0xFF, 0x80}) {
                Bytes b = f.second;
                b[i] = v;
                decodeOnce(b);
            }
        }
    }
}

TEST(ImageCorrupt, ForgedSizesDoNotExhaustMemory) {
    // A PNG header claiming 100000 x 100000 RGBA with no pixel data.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0};
    putBE32(ihdr, 8, 100000);
    putBE32(ihdr, 12, 100000);
    // The CRC covers the chunk type and its 13 data bytes, 17 in all, but not the length. With a
    // correct CRC the header cannot be turned down for its checksum, so the test reaches the size
    // handling.
    uLong crc = crc32(0, ihdr.data() + 4, 17);
    ihdr.resize(25);
    putBE32(ihdr, 21, uint32_t(crc));
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    png.insert(png.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});

    Bytes tga(18, 0);
    tga[2] = 10;
    // 0x7FFF is 32767 each way, which at 4 bytes per pixel asks for almost 4 GiB. The single
    // packet supplies 128 pixels.
    tga[12] = tga[14] = 0xFF;
    tga[13] = tga[15] = 0x7F;
    tga[16] = 32;
    tga.insert(tga.end(), {0xFF, 1, 2, 3, 4});

    Bytes pvr2 = makePvr2(0x7FFFFFFF, 0x7FFFFFFF, 0x12, Bytes(64, 0));
    Bytes dds(128 + 16, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    // 65536 x 65536 is 2 to the power 32, a product that becomes 0 in 32 bits. The body holds two
    // DXT1 blocks.
    putLE32(dds, 12, 65536);
    putLE32(dds, 16, 65536);
    std::memcpy(dds.data() + 84, "DXT1", 4);

    for (const Bytes& b : {png, tga, dds}) {
        Image* img = new Image();
        EXPECT_FALSE(img->initWithImageData(b.data(), ssize_t(b.size())));
        img->release();
    }
    // A huge PVR over a small body keeps only what the file holds.
    Image* img = new Image();
    // Both outcomes pass here; the next test insists that the same header is refused.
    if (img->initWithImageData(pvr2.data(), ssize_t(pvr2.size()))) {
        EXPECT_LE(img->getDataLen(), 64);
    }
    img->release();
}

// Headers whose sizes the data cannot back are refused before a buffer of that size is
// made or a read runs past the data.
TEST(ImageCorrupt, HeadersTheDataCannotBackAreRefused) {
    Bytes progressive = readFile(std::string(VOSTEL_SOURCE_DIR) + "/tests/fuzz/image/seeds/progressive.jpg");
    ASSERT_FALSE(progressive.empty());
    // Finds the progressive frame header (FF C2). Its height is at offset 5 and its width at
    // offset 7, both high byte first, and the loop bound keeps offset 8 inside the file.
    for (size_t i = 0; i + 8 < progressive.size(); ++i) {
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xC2) {
            progressive[i + 5] = progressive[i + 7] = 30000 >> 8;
            progressive[i + 6] = progressive[i + 8] = 30000 & 0xFF;
            break;
        }
    }
    Bytes rleHeaderOnly(18, 0);
    rleHeaderOnly[2] = 10;
    rleHeaderOnly[12] = rleHeaderOnly[14] = 0xFF;
    rleHeaderOnly[13] = rleHeaderOnly[15] = 0x7F;
    rleHeaderOnly[16] = 8;
    // A 4 x 4 run-length TGA whose one packet covers 2 of its 16 pixels.
    Bytes rleShort(18, 0);
    rleShort[2] = 10;
    rleShort[12] = rleShort[14] = 4;
    rleShort[16] = 32;
    rleShort.insert(rleShort.end(), {0x81, 1, 2, 3, 4});

    // Each entry is wrong in its size alone. The 8 x 8 RGBA level needs 256 bytes and gets 100,
    // and INT_MAX rounded up to whole 4-pixel blocks no longer fits a signed 32-bit int.
    const std::pair<const char*, Bytes> cases[] = {
        {"progressive JPEG claiming 30000 x 30000", progressive},
        {"PVR v2 levels past 32 bits", makePvr2(0x7FFFFFFF, 0x7FFFFFFF, 0x12, Bytes(64, 0))},
        {"PVR v3 levels past 32 bits",
         makePvr3(0x7FFFFFFF, 0x40000000, 0x0808080861626772ULL, 0, 1, Bytes(64, 0))},
        {"PVR v3 ETC1 with width INT_MAX", makePvr3(0x7FFFFFFF, 4, 6, 0, 1, Bytes(64, 0))},
        {"PVR v3 RGBA level cut short", makePvr3(8, 8, 0x0808080861626772ULL, 0, 1, Bytes(100, 0))},
        {"RLE TGA header for 32767 x 32767 without pixels", rleHeaderOnly},
        {"RLE TGA stream ending before the last pixel", rleShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Image* img = new Image();
        EXPECT_FALSE(img->initWithImageData(c.second.data(), ssize_t(c.second.size())));
        img->release();
    }
}
