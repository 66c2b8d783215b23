/*
 * Tests the formats handled by the engine's own readers: ETC1 in PKM files, the append containers,
 * PVR and PTX, S3TC in DDS, ATITC in KTX, and TGA. Block decoders are called directly with
 * hand-made blocks whose pixels can be worked out on paper, and whole files go through Image,
 * which has to detect the format first. Most tests follow a good file with a slightly damaged one,
 * so that a refusal can be tied to a single field or a missing byte.
 */
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "renderer/Image.h"
#include "renderer/ImageETC.h"
#include "renderer/ImageS3TC.h"
#include "renderer/ImageTGA.h"

using namespace gx;
using namespace imgtest;

namespace {

// Owns the one reference that new Image() starts with and releases it at scope end. A copy would
// release the same image twice, so pass it by reference as decode() does.
struct ImageHolder {
    Image* img = new Image();
    ~ImageHolder() { img->release(); }
    Image* operator->() const { return img; }
};

// May be called repeatedly on one holder; several tests decode a damaged file into an image that
// already holds a good one.
bool decode(ImageHolder& img, const Bytes& b) {
    return img->initWithImageData(b.data(), ssize_t(b.size()));
}

// Individual mode, base colours 0x88 0x44 0x22 in both halves, tables 0.
const Bytes kEtcIndividual = {0x88, 0x44, 0x22, 0x00, 0, 0, 0, 0};
// Differential mode: red 16 (+1 on the right half), green and blue 0.
const Bytes kEtcDifferential = {0x81, 0x00, 0x00, 0x02, 0, 0, 0, 0};

} // namespace

// Covers the PKM header check and the ETC1 block decoder without going through Image. The last two
// decoder arguments are bytes per pixel and bytes per row.
TEST(ImageETC, PkmHeaderAndBlockDecoding) {
    Bytes valid = makePkm(61, 4);
    valid[8] = 0;
    // Bytes 8 and 9 hold the encoded width, high byte first. It may exceed the real width only by
    // the padding to a whole block: 64 - 61 = 3 is accepted.
    valid[9] = 64; // encoded width 64 for width 61
    EXPECT_TRUE(pkmIsValid(valid.data()));
    valid[13] = 60; // difference of 4
    EXPECT_FALSE(pkmIsValid(valid.data()));
    Bytes wrongType = makePkm(4, 4);
    wrongType[7] = 1;
    EXPECT_FALSE(pkmIsValid(wrongType.data()));

    unsigned char out[4 * 4 * 4];
    std::memset(out, 0xAB, sizeof out);
    // Only 2 and 3 bytes per pixel are decoded here. Asking for 4 returns -1 and leaves the buffer
    // as it was.
    EXPECT_EQ(etc1ImageDecode(kEtcIndividual.data(), out, 4, 4, 4, 16), -1);
    EXPECT_EQ(out[0], 0xAB);

    // Index 0 adds +2; index 3 (both bits set) subtracts 8.
    ASSERT_EQ(etc1ImageDecode(kEtcIndividual.data(), out, 4, 4, 3, 12), 0);
    // The 4-bit base 8 widens to 0x88 = 136, and 136 + 2 = 138. Green and blue follow as 68 + 2
    // and 34 + 2.
    EXPECT_EQ(out[0], 138);
    EXPECT_EQ(out[1], 70);
    EXPECT_EQ(out[2], 36);
    Bytes negative = kEtcIndividual;
    negative[4] = negative[5] = negative[6] = negative[7] = 0xFF;
    ASSERT_EQ(etc1ImageDecode(negative.data(), out, 4, 4, 3, 12), 0);
    // Pixel 15 is the last of the block: 136 - 8 = 128, and for blue 34 - 8 = 26.
    EXPECT_EQ(out[3 * 15], 128);
    EXPECT_EQ(out[3 * 15 + 2], 26);

    // Differential: left half red 132 + 2, right half 140 + 2.
    ASSERT_EQ(etc1ImageDecode(kEtcDifferential.data(), out, 4, 4, 3, 12), 0);
    // A 5-bit base is widened by repeating its top bits: 16 becomes 128 + 4 = 132, and 17 becomes
    // 136 + 4 = 140. Columns 0 and 1 belong to the left half, 2 and 3 to the right.
    EXPECT_EQ(out[0], 134);
    EXPECT_EQ(out[3 * 3], 142);
    EXPECT_EQ(out[3 * 1], 134);
    EXPECT_EQ(out[3 * 2], 142);

    // RGB565, low byte first; a 3 x 3 image writes only the visible part.
    unsigned char small[3 * 3 * 2 + 2];
    std::memset(small, 0xAB, sizeof small);
    ASSERT_EQ(etc1ImageDecode(kEtcIndividual.data(), small, 3, 3, 2, 6), 0);
    unsigned int v = small[0] | (small[1] << 8);
    // The shifts give 17, 17 and 4 for the three fields, which is 0x8A24.
    EXPECT_EQ(v, (138u >> 3) << 11 | (70u >> 2) << 5 | (36u >> 3));
    // The image takes 3 x 3 x 2 = 18 bytes, so byte 18 is the first guard byte. It changes if the
    // decoder writes the whole 4 x 4 block.
    EXPECT_EQ(small[18], 0xAB);
}

TEST(ImageETC, PkmFilesAndTruncation) {
    ImageHolder img;
    ASSERT_TRUE(decode(img, makePkm(4, 4, kEtcIndividual)));
    EXPECT_EQ(img->getFileType(), Image::Format::ETC);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB565);
    // 4 x 4 pixels at 2 bytes each.
    EXPECT_EQ(img->getDataLen(), 32);
    // Blocks missing from the end of the file fail instead of being read past it.
    Bytes shortPkm = makePkm(8, 8);
    // 8 x 8 takes four blocks of 8 bytes. One byte missing from the last block is enough to fail
    // the file.
    shortPkm.resize(shortPkm.size() - 1);
    EXPECT_FALSE(decode(img, shortPkm));
}

// A raw container is a marker byte, a three-character tag, width and height as 16-bit values with
// the low byte first, and then the pixels, which are kept byte for byte. The marker selects the
// pixel format and is not reported: getAppendType() stays 0.
TEST(ImageAppend, RawContainers) {
    Bytes file = {5, '4', 'x', '4', 2, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    ImageHolder img;
    ASSERT_TRUE(decode(img, file));
    EXPECT_EQ(img->getFileType(), Image::Format::APPEND);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(img->getWidth(), 2);
    EXPECT_EQ(img->getHeight(), 2);
    EXPECT_EQ(img->getAppendType(), 0);
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    EXPECT_EQ(Bytes(img->getData(), img->getData() + 8), Bytes(file.begin() + 8, file.end()));

    struct Case {
        Bytes header;
        PixelFormat format;
        int bytesPerPixel;
    } cases[] = {{{4, '5', '6', '5'}, PixelFormat::RGB565, 2},
                 {{6, '8', 'x', '4'}, PixelFormat::RGBA8888, 4}};
    for (const auto& c : cases) {
        Bytes b = c.header;
        // Width 1 and height 3.
        b.insert(b.end(), {1, 0, 3, 0});
        b.resize(8 + 3 * c.bytesPerPixel, 0x11);
        ImageHolder one;
        ASSERT_TRUE(decode(one, b));
        EXPECT_EQ(one->getRenderFormat(), c.format);
        EXPECT_EQ(one->getHeight(), 3);
        // One byte short of the declared size, and a negative width, are refused.
        b.pop_back();
        EXPECT_FALSE(decode(one, b));
        // Restores the length first, so that the width is the only fault left. Byte 5 is its high
        // byte, and 0xFF01 read as a signed 16-bit number is -255.
        b.push_back(0);
        b[5] = 0xFF;
        EXPECT_FALSE(decode(one, b));
    }
}

// Marker 0 is followed by one PKM and marker 3 by two. Only the second kind reports an append
// type, premultiplied alpha and a separate alpha image.
TEST(ImageAppend, EtcContainersWithAndWithoutAlpha) {
    Bytes pkm = makePkm(4, 4, kEtcIndividual);
    Bytes plain = {0};
    plain.insert(plain.end(), pkm.begin(), pkm.end());
    {
        ImageHolder img;
        ASSERT_TRUE(decode(img, plain));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB565);
        EXPECT_FALSE(img->hasPremultipliedAlpha());
        EXPECT_EQ(img->getAppendType(), 0);
        EXPECT_EQ(img->getAlphaImage(), nullptr);
    }
    Bytes alphaPkm = makePkm(4, 4, kEtcDifferential);
    Bytes twin = {3};
    twin.insert(twin.end(), pkm.begin(), pkm.end());
    twin.insert(twin.end(), alphaPkm.begin(), alphaPkm.end());
    {
        ImageHolder img;
        ASSERT_TRUE(decode(img, twin));
        EXPECT_EQ(img->getAppendType(), 3);
        EXPECT_TRUE(img->hasPremultipliedAlpha());
        ASSERT_NE(img->getAlphaImage(), nullptr);
        EXPECT_EQ(img->getAlphaImage()->getWidth(), 4);
        // Different blocks went into the two halves, so equal first bytes would mean that the
        // colour half had been decoded twice.
        EXPECT_NE(img->getAlphaImage()->getData()[0], img->getData()[0]);
    }
    // An alpha half that is not a PKM fails the image (logged).
    twin[1 + pkm.size()] = 'X';
    ImageHolder img;
    EXPECT_FALSE(decode(img, twin));
}

TEST(ImagePVR, PtxAndBothVersions) {
    // The setting is static and outlives the test. With it off, the premultiplied flags checked
    // below can only come from the files.
    Image::setPVRImagesHavePremultipliedAlpha(false);
    Bytes body(512 * 256 * 2, 0x5A);
    Bytes ptx(12, 0);
    // The PTX prefix carries the size of the picture, 300 x 200, inside a texture of 512 x 256.
    // Image reports the two separately.
    putLE32(ptx, 4, 300);
    putLE32(ptx, 8, 200);
    Bytes pvr = makePvr2(512, 256, 0x13, body);
    ptx.insert(ptx.end(), pvr.begin(), pvr.end());
    {
        ImageHolder img;
        ASSERT_TRUE(decode(img, ptx));
        EXPECT_EQ(img->getFileType(), Image::Format::PTX);
        EXPECT_EQ(img->getWidth(), 512);
        EXPECT_EQ(img->getHeight(), 256);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB565);
        EXPECT_EQ(img->getPTXRealSize().width, 300.0f);
        EXPECT_EQ(img->getPTXRealSize().height, 200.0f);
        EXPECT_FALSE(img->hasPremultipliedAlpha());
        // Levels follow until the data runs out: 512x256, 256x128, ...
        EXPECT_EQ(img->getNumberOfMipmaps(), 1);
        EXPECT_EQ(img->getMipmaps()[0].len, 512 * 256 * 2);
    }
    // A version-3 body passes detection and then fails.
    Bytes ptx3(12, 0);
    Bytes v3 = makePvr3(4, 4, 0x0808080861626772ULL, 0, 1, Bytes(64, 1));
    ptx3.insert(ptx3.end(), v3.begin(), v3.end());
    {
        ImageHolder img;
        EXPECT_FALSE(decode(img, ptx3));
    }
    // Version 3 with three levels of RGBA8888 and the premultiplied flag.
    Bytes levels(4 * 4 * 4 + 2 * 2 * 4 + 2 * 2 * 4, 7);
    Bytes file3 = makePvr3(4, 4, 0x0808080861626772ULL, 0x02, 3, levels, 8);
    {
        ImageHolder img;
        ASSERT_TRUE(decode(img, file3));
        EXPECT_EQ(img->getFileType(), Image::Format::PVR);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(img->hasPremultipliedAlpha());
        ASSERT_EQ(img->getNumberOfMipmaps(), 3);
        EXPECT_EQ(img->getMipmaps()[0].len, 64);
        EXPECT_EQ(img->getMipmaps()[1].len, 16); // 2 x 2 blocks at least
        EXPECT_EQ(img->getMipmaps()[2].len, 16);
    }
    // ETC1 inside version 3 is decoded in software to RGB888.
    {
        ImageHolder img;
        // A single 8-byte block gives 4 x 4 x 3 = 48 bytes.
        ASSERT_TRUE(decode(img, makePvr3(4, 4, 6, 0, 1, kEtcIndividual)));
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGB888);
        ASSERT_EQ(img->getDataLen(), 48);
        EXPECT_EQ(img->getData()[0], 138);
    }
    struct Bad {
        const char* name;
        Bytes file;
    } bad[] = {
        {"v2 unknown pixel type", makePvr2(4, 4, 0x14, Bytes(64, 0))},
        {"v3 S3TC format", makePvr3(4, 4, 7, 0, 1, Bytes(64, 0))},
        {"v3 metadata past the end", makePvr3(4, 4, 0x0808080861626772ULL, 0, 1, Bytes(8, 0), 0)},
        {"v3 zero size", makePvr3(0, 4, 0x0808080861626772ULL, 0, 1, Bytes(64, 0))},
        {"v3 etc with a short level", makePvr3(8, 8, 6, 0, 1, Bytes(16, 0))},
    };
    // Offset 48 holds the metadata size: 1000 bytes are claimed where 8 follow. The index ties
    // this line to the order of the table above.
    putLE32(bad[2].file, 48, 1000);
    for (const auto& b : bad) {
        ImageHolder img;
        EXPECT_FALSE(decode(img, b.file)) << b.name;
    }
}

// Calls the block decoder directly on single blocks, so the buffers start from known contents and
// the image sizes are chosen by hand.
TEST(ImageS3TC, BlockRules) {
    // DXT1 with c0 = c1: three colours, index 3 transparent black.
    Bytes dxt1 = {0x00, 0xF8, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    unsigned char out[4 * 4 * 4] = {};
    s3tcImageDecode(dxt1.data(), out, 4, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(Bytes(out, out + 4), Bytes({0, 0, 0, 0}));
    // Byte 4 holds the indices of the whole first row. Colour 0 is 0xF800, whose red of 31 becomes
    // 31 x 8 = 248; the low bits are not filled in.
    dxt1[4] = 0; // first pixel index 0: red
    s3tcImageDecode(dxt1.data(), out, 4, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(Bytes(out, out + 4), Bytes({248, 0, 0, 255}));

    // A 2 x 2 level has no whole block: the zero-filled buffer stays zero.
    unsigned char tiny[16] = {};
    s3tcImageDecode(dxt1.data(), tiny, 2, 2, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(Bytes(tiny, tiny + 16), Bytes(16, 0));

    // DXT5 with a0 = 255, a1 = 0 and index 7 for the first pixel: alpha 36.
    Bytes dxt5 = {255, 0, 0x07, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    s3tcImageDecode(dxt5.data(), out, 4, 4, S3TCDecodeFlag::DXT5);
    // With a0 above a1, index 7 stands for (a0 + 6 x a1) / 7 = 255 / 7, cut to 36. The next pixel
    // has index 0 and takes a0 itself.
    EXPECT_EQ(out[3], 36);
    EXPECT_EQ(out[7], 255);
}

TEST(ImageS3TC, DdsAndKtxFiles) {
    Bytes dds(128, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    putLE32(dds, 12, 4);
    putLE32(dds, 16, 4);
    putLE32(dds, 28, 1);
    std::memcpy(dds.data() + 84, "DXT1", 4);
    // One DXT1 block with colours 0xF800 and 0x001F. All indices are 0, so the whole image takes
    // the first colour, and 16 pixels at 4 bytes make 64.
    dds.insert(dds.end(), {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0});
    {
        ImageHolder img;
        ASSERT_TRUE(decode(img, dds));
        EXPECT_EQ(img->getFileType(), Image::Format::S3TC);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(img->getDataLen(), 64);
        EXPECT_EQ(Bytes(img->getData(), img->getData() + 4), Bytes({248, 0, 0, 255}));
    }
    Bytes ktx(64, 0);
    std::memcpy(ktx.data() + 1, "KTX", 3);
    putLE32(ktx, 28, 0x8C92);
    putLE32(ktx, 36, 4);
    putLE32(ktx, 40, 4);
    putLE32(ktx, 56, 1);
    // c0 with bits 10 to 14 set goes to the third byte.
    ktx.insert(ktx.end(), {8, 0, 0, 0, 0x00, 0x7C, 0x00, 0x00, 0, 0, 0, 0});
    {
        ImageHolder img;
        ASSERT_TRUE(decode(img, ktx));
        EXPECT_EQ(img->getFileType(), Image::Format::ATITC);
        EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(Bytes(img->getData(), img->getData() + 4), Bytes({0, 0, 248, 255}));
    }
    // Blocks missing from either file fail rather than being read past the end.
    dds.pop_back();
    ktx.pop_back();
    ImageHolder img;
    EXPECT_FALSE(decode(img, dds));
    EXPECT_FALSE(decode(img, ktx));
}

namespace {

// Builds the 18-byte TGA header with sizes stored low byte first. A negative size wraps into the
// 16-bit field: -2 is written as 0xFFFE, which is how the negative width case is made.
Bytes tgaHeader(uint8_t type, int w, int h, uint8_t depth, uint8_t descriptor = 0) {
    Bytes b(18, 0);
    b[2] = type;
    b[12] = uint8_t(w);
    b[13] = uint8_t(w >> 8);
    b[14] = uint8_t(h);
    b[15] = uint8_t(h >> 8);
    b[16] = depth;
    b[17] = descriptor;
    return b;
}

} // namespace

// For bad data the loader still returns an object, with the reason in status, so callers must
// check status and destroy the object either way. It returns null for null data.
TEST(ImageTGA, ReaderStatuses) {
    struct Case {
        const char* name;
        Bytes file;
        int status;
    } cases[] = {
        {"17 bytes", Bytes(17, 0), TGA_ERROR_MEMORY},
        {"indexed", tgaHeader(1, 1, 1, 8), TGA_ERROR_INDEXED_COLOR},
        {"type 9", tgaHeader(9, 1, 1, 8), TGA_ERROR_COMPRESSED_FILE},
        {"short pixels", tgaHeader(2, 2, 2, 24), TGA_ERROR_READING_FILE},
        {"negative width", tgaHeader(2, -2, 2, 24), TGA_ERROR_MEMORY},
        {"rle ending early", tgaHeader(10, 4, 4, 24), TGA_ERROR_READING_FILE}, // pixels left unfilled
    };
    // The one packet is a run of 2 pixels where the header promises 16. The index must keep
    // pointing at the last table entry.
    cases[5].file.insert(cases[5].file.end(), {0x81, 1, 2, 3});
    for (auto& c : cases) {
        TGAImage* tga = tgaLoadFromData(c.file.data(), ssize_t(c.file.size()));
        ASSERT_NE(tga, nullptr) << c.name;
        EXPECT_EQ(tga->status, c.status) << c.name;
        tgaDestroy(tga);
    }
    EXPECT_EQ(tgaLoadFromData(nullptr, 10), nullptr);
    tgaDestroy(nullptr);

    // Run of 2 then a raw packet of 1; BGR becomes RGB.
    Bytes rle = tgaHeader(10, 3, 1, 24);
    // 0x81 repeats the pixel 1, 2, 3 twice, and 0x00 introduces a single literal pixel 4, 5, 6.
    rle.insert(rle.end(), {0x81, 1, 2, 3, 0x00, 4, 5, 6});
    TGAImage* tga = tgaLoadFromData(rle.data(), ssize_t(rle.size()));
    ASSERT_EQ(tga->status, TGA_OK);
    EXPECT_EQ(Bytes(tga->imageData, tga->imageData + 9), Bytes({3, 2, 1, 3, 2, 1, 6, 5, 4}));
    tgaDestroy(tga);
}

// Goes through Image, which has to arrive at the TGA reader with data that begins with no magic.
TEST(ImageTGA, FallbackDecodeAndFlip) {
    Bytes file = tgaHeader(2, 1, 2, 32, 0x20);
    // Two rows of one BGRA pixel each: 1, 2, 3, 4 is stored first and comes out last, as 3, 2, 1,
    // 4.
    file.insert(file.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    ImageHolder img;
    ASSERT_TRUE(decode(img, file));
    EXPECT_EQ(img->getFileType(), Image::Format::TGA);
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::RGBA8888);
    // Rows reversed, and BGRA read as RGBA.
    EXPECT_EQ(Bytes(img->getData(), img->getData() + 8), Bytes({7, 6, 5, 8, 3, 2, 1, 4}));

    Bytes grey = tgaHeader(3, 2, 1, 8);
    grey.insert(grey.end(), {9, 10});
    ASSERT_TRUE(decode(img, grey));
    EXPECT_EQ(img->getRenderFormat(), PixelFormat::I8);

    // Grey is accepted at 8 bits per pixel; the same type at 16 bits is refused.
    Bytes greyWide = tgaHeader(3, 1, 1, 16);
    greyWide.insert(greyWide.end(), {9, 10});
    EXPECT_FALSE(decode(img, greyWide));
}
