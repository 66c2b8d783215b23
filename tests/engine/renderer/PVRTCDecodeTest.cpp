#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ImageTestSupport.h"
#include "renderer/Image.h"
#include "renderer/ImagePVRTC.h"

using gx::pvrtcImageDecode;

namespace {

using Pixel = std::array<int, 4>;

// Colour words: an opaque colour A (5, 5, 4 bits) in bits 1..15 and an opaque colour B
// (5, 5, 5 bits) in bits 16..31; bit 0 is the block's mode.
uint32_t opaqueColours(int ar, int ag, int ab4, int br, int bg, int bb, bool mode = false) {
    const uint32_t a = 0x8000u | (uint32_t(ar) << 10) | (uint32_t(ag) << 5) | (uint32_t(ab4) << 1);
    const uint32_t b = 0x8000u | (uint32_t(br) << 10) | (uint32_t(bg) << 5) | uint32_t(bb);
    return (b << 16) | a | (mode ? 1u : 0u);
}

const uint32_t kRedBlue = opaqueColours(31, 0, 0, 0, 0, 31);

void putBlock(std::vector<unsigned char>& data, size_t index, uint32_t modulation, uint32_t colours) {
    for (int i = 0; i < 4; ++i) {
        data[index * 8 + size_t(i)] = static_cast<unsigned char>(modulation >> (8 * i));
        data[index * 8 + 4 + size_t(i)] = static_cast<unsigned char>(colours >> (8 * i));
    }
}

std::vector<unsigned char> uniform(size_t blocks, uint32_t modulation, uint32_t colours) {
    std::vector<unsigned char> data(blocks * 8);
    for (size_t i = 0; i < blocks; ++i)
        putBlock(data, i, modulation, colours);
    return data;
}

Pixel at(const std::vector<unsigned char>& rgba, int width, int x, int y) {
    const unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<unsigned char> decode(const std::vector<unsigned char>& data, int w, int h, bool is2bpp) {
    EXPECT_EQ(data.size(), gx::pvrtcDataSize(w, h, is2bpp));
    std::vector<unsigned char> out(size_t(w) * h * 4, 0xCD);
    pvrtcImageDecode(data.data(), w, h, out.data(), is2bpp);
    return out;
}

} // namespace

// Equal blocks make the bilinear step a no-op, so each pixel shows its modulation alone.
TEST(PVRTCDecode, FourBitModulationWeightsAndPunchThrough) {
    // Codes of the first row: 0, 1, 2, 3; the other rows 3.
    const uint32_t modulation = 0xFFFFFF00u | 0xE4u;
    const auto standard = decode(uniform(4, modulation, kRedBlue), 8, 8, false);
    // Weights 0, 3, 5 and 8 eighths of colour B.
    EXPECT_EQ(at(standard, 8, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(standard, 8, 1, 0), (Pixel{159, 0, 95, 255}));
    EXPECT_EQ(at(standard, 8, 2, 0), (Pixel{95, 0, 159, 255}));
    EXPECT_EQ(at(standard, 8, 3, 0), (Pixel{0, 0, 255, 255}));

    const auto punch = decode(uniform(4, modulation, kRedBlue | 1u), 8, 8, false);
    EXPECT_EQ(at(punch, 8, 1, 0), (Pixel{127, 0, 127, 255}));
    EXPECT_EQ(at(punch, 8, 2, 0), (Pixel{127, 0, 127, 0})) << "code 2 is the punched-through one";
    EXPECT_EQ(at(punch, 8, 3, 0), (Pixel{0, 0, 255, 255}));
}

TEST(PVRTCDecode, TranslucentColoursExpandTheirBits) {
    // A: alpha 7 of 3 bits, red 15 of 4, green 0, blue 7 of 3; B: alpha 1, white of 4 bits.
    const uint32_t a = (7u << 12) | (15u << 8) | (7u << 1);
    const uint32_t b = (1u << 12) | (15u << 8) | (15u << 4) | 15u;
    const uint32_t colours = (b << 16) | a;
    const auto pixels = decode(uniform(4, 0xFFFFFF00u, colours), 8, 8, false);
    EXPECT_EQ(at(pixels, 8, 0, 0), (Pixel{255, 0, 255, 238})) << "alpha 7 of 3 bits is 14 of 4 bits";
    EXPECT_EQ(at(pixels, 8, 0, 1), (Pixel{255, 255, 255, 34}));
}

// Colour A of block (0, 0) white, the others black: each pixel takes the blocks whose
// centres surround it, wrapping around the edges.
TEST(PVRTCDecode, BaseColoursBlendBetweenBlockCentresWithWrapAround) {
    std::vector<unsigned char> data = uniform(4, 0, opaqueColours(0, 0, 0, 0, 0, 0));
    putBlock(data, 0, 0, opaqueColours(31, 31, 15, 0, 0, 0));
    const auto pixels = decode(data, 8, 8, false);
    EXPECT_EQ(at(pixels, 8, 2, 2), (Pixel{255, 255, 255, 255})) << "the block's own centre";
    EXPECT_EQ(at(pixels, 8, 4, 2), (Pixel{127, 127, 127, 255})) << "halfway to the next centre";
    EXPECT_EQ(at(pixels, 8, 6, 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 0, 0), (Pixel{63, 63, 63, 255})) << "a quarter, from across both edges";
}

TEST(PVRTCDecode, BlocksAreReadInTwiddledOrder) {
    // 16 x 8 pixels: 4 x 2 blocks; y takes the low bit of each pair, so block (1, 0) is
    // stored third and block (2, 0) fifth.
    std::vector<unsigned char> data = uniform(8, 0, opaqueColours(0, 0, 0, 0, 0, 0));
    putBlock(data, 2, 0, opaqueColours(31, 0, 0, 0, 0, 0));
    putBlock(data, 4, 0, opaqueColours(0, 31, 0, 0, 0, 0));
    const auto pixels = decode(data, 16, 8, false);
    EXPECT_EQ(at(pixels, 16, 6, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 16, 10, 2), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 16, 2, 6), (Pixel{0, 0, 0, 255}));
}

TEST(PVRTCDecode, TwoBitDirectAndInterpolatedModulation) {
    // Direct: one bit a pixel, the first row 1, 0, 1, 0 ...
    const auto direct = decode(uniform(4, 0x55u, kRedBlue), 16, 8, true);
    EXPECT_EQ(at(direct, 16, 0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(direct, 16, 1, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(direct, 16, 0, 1), (Pixel{255, 0, 0, 255}));

    // Interpolated: stored values on the checkerboard, rows alternately weight 0 and 8.
    // The gap at (1, 0) has weight-0 neighbours left and right and weight-8 ones above
    // (wrapping to the last row) and below.
    struct Case {
        uint32_t modulation;
        Pixel gap;
        const char* what;
    };
    const Case cases[] = {
        {0xFF00FF00u, {127, 0, 127, 255}, "both ways: (0 + 0 + 8 + 8) / 4"},
        {0xFF00FF01u, {255, 0, 0, 255}, "flag bit 0 alone: horizontal only"},
        {0xFF10FF01u, {0, 0, 255, 255}, "flag bits 0 and 20: vertical only"},
    };
    for (const Case& c : cases) {
        const auto pixels = decode(uniform(4, c.modulation, kRedBlue | 1u), 16, 8, true);
        EXPECT_EQ(at(pixels, 16, 0, 0), (Pixel{255, 0, 0, 255})) << c.what;
        EXPECT_EQ(at(pixels, 16, 1, 1), (Pixel{0, 0, 255, 255})) << c.what;
        EXPECT_EQ(at(pixels, 16, 1, 0), c.gap) << c.what;
    }
}

TEST(PVRTCDecode, SmallImagesStillReadTwoBlocksEachWayAndWriteOnlyTheirPixels) {
    EXPECT_EQ(gx::pvrtcDataSize(4, 4, false), 32u);
    EXPECT_EQ(gx::pvrtcDataSize(8, 4, true), 32u);
    EXPECT_EQ(gx::pvrtcDataSize(32, 16, true), 4u * 4u * 8u);
    const auto pixels = decode(uniform(4, 0, kRedBlue), 3, 2, false);
    ASSERT_EQ(pixels.size(), 3u * 2u * 4u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(pixels, 3, x, y), (Pixel{255, 0, 0, 255}));
}

// Sides that are not whole blocks (11 x 9 reads 2 x 2 blocks of 4) reach past the block
// area; those pixels wrap to its start instead of reading past the weights.
TEST(PVRTCDecode, SidesThatAreNotWholeBlocksWrap) {
    const auto pixels = decode(uniform(4, 0, kRedBlue), 11, 9, false);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(at(pixels, 11, x, y), (Pixel{255, 0, 0, 255})) << x << "," << y;
}

// Without GL support the image decoder turns PVRTC levels into RGBA8888.
TEST(PVRTCDecode, ImagesDecodeInSoftware) {
    const auto body = uniform(4, 0xFFFFFFFFu, kRedBlue);
    struct Case {
        imgtest::Bytes file;
        const char* what;
    };
    const Case cases[] = {
        {imgtest::makePvr2(8, 8, 0x19, imgtest::Bytes(body.begin(), body.end())), "version 2, 4 bpp"},
        {imgtest::makePvr3(8, 8, 2, 0, 1, imgtest::Bytes(body.begin(), body.end())), "version 3, 4 bpp"},
    };
    for (const Case& c : cases) {
        gx::Image* image = new gx::Image();
        ASSERT_TRUE(image->initWithImageData(c.file.data(), ssize_t(c.file.size()))) << c.what;
        EXPECT_EQ(image->getRenderFormat(), gx::PixelFormat::RGBA8888) << c.what;
        ASSERT_EQ(image->getDataLen(), 8 * 8 * 4) << c.what;
        EXPECT_EQ(image->getData()[2], 255) << c.what << ": blue, colour B";
        image->release();
    }
    // A level cut short is refused rather than read past.
    const imgtest::Bytes cut(body.begin(), body.begin() + 24);
    const imgtest::Bytes file = imgtest::makePvr3(8, 8, 2, 0, 1, cut);
    gx::Image* image = new gx::Image();
    EXPECT_FALSE(image->initWithImageData(file.data(), ssize_t(file.size())));
    image->release();
}
