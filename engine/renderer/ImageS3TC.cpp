/*
 * Expands S3TC and ATITC texture blocks on the CPU into four bytes per pixel. Both decoders walk
 * the image in rows of 4 x 4 blocks and consume the input strictly in order: 8 alpha bytes for the
 * kinds that have them, then 8 colour bytes. The two endpoint colours of a block become a palette
 * of four packed pixels, and writeBlock picks one per pixel by a 2-bit index. Packed values hold
 * the first output byte in their lowest bits.
 */
#include "renderer/ImageS3TC.h"

namespace gx {

namespace {

uint32_t le16(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
uint32_t le32(const uint8_t* p) {
    return le16(p) | (le16(p + 2) << 16);
}

uint32_t pack(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

// Repeats the top two bits at the bottom so that the full range is reached: 63 gives 252 | 3 =
// 255, and 32 gives 128 | 2 = 130.
int expand6(int g) {
    return (g << 2) | (g >> 4);
}

// Thirds on the packed bytes: each channel (2a + b) x 21 >> 6, computed on byte pairs.
uint32_t third(uint32_t a, uint32_t b) {
    // Each channel has a 16-bit lane, and the largest product, 765 x 21 = 16065, fits in it, so
    // lanes never carry into each other. The mask drops the bits that the shift brings down from
    // the upper lane.
    uint32_t rb = (((2 * (a & 0x00FF00FF) + (b & 0x00FF00FF)) * 21) >> 6) & 0x00FF00FF;
    uint32_t ga = (((2 * ((a >> 8) & 0x00FF00FF) + ((b >> 8) & 0x00FF00FF)) * 21) >> 6) & 0x00FF00FF;
    return rb | (ga << 8);
}

// 16 alpha values from a DXT3 explicit block.
void explicitAlpha(const uint8_t* block, uint8_t alpha[16]) {
    // The low nibble comes first, and x 17 spreads 0..15 over 0..255: byte 0xA3 gives 3 x 17 = 51,
    // then 10 x 17 = 170.
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(((block[i / 2] >> ((i & 1) * 4)) & 0xF) * 17);
}

// 16 alpha values from a DXT5 interpolated block.
void interpolatedAlpha(const uint8_t* block, uint8_t alpha[16]) {
    int a0 = block[0], a1 = block[1];
    int table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // The order of the endpoints selects the table: a0 > a1 gives six steps between them,
    // otherwise four steps plus fixed 0 and 255. For 255 and 0, entry 2 is 6 x 255 / 7 = 218; for
    // 0 and 255 it is 255 / 5 = 51.
    if (a0 > a1) {
        for (int k = 2; k < 8; ++k)
            table[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
    } else {
        for (int k = 2; k < 6; ++k)
            table[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // The 3-bit indices straddle byte borders, so all 48 bits are gathered first, with pixel 0
    // lowest.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(table[(bits >> (3 * i)) & 7]);
}

void writeBlock(uint8_t* decoded, int width, int bx, int by, const uint32_t palette[4], uint32_t indices,
                const uint8_t* alpha) {
    for (int i = 0; i < 16; ++i) {
        uint32_t c = palette[(indices >> (2 * i)) & 3];
        uint8_t* out = decoded + ((size_t(by) * 4 + i / 4) * width + size_t(bx) * 4 + i % 4) * 4;
        out[0] = c & 0xFF;
        out[1] = (c >> 8) & 0xFF;
        out[2] = (c >> 16) & 0xFF;
        // Without an alpha block the palette entry's own top byte is the alpha.
        out[3] = alpha ? alpha[i] : (c >> 24) & 0xFF;
    }
}

} // namespace

int s3tcBlockBytes(S3TCDecodeFlag flag) {
    return flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
}
int atitcBlockBytes(ATITCDecodeFlag flag) {
    return flag == ATITCDecodeFlag::ATC_RGB ? 8 : 16;
}

void s3tcImageDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, S3TCDecodeFlag flag) {
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            uint8_t alpha[16];
            const uint8_t* alphaPtr = nullptr;
            if (flag != S3TCDecodeFlag::DXT1) {
                if (flag == S3TCDecodeFlag::DXT3)
                    explicitAlpha(encoded, alpha);
                else
                    interpolatedAlpha(encoded, alpha);
                alphaPtr = alpha;
                encoded += 8;
            }
            uint32_t c0 = le16(encoded), c1 = le16(encoded + 2);
            uint32_t indices = le32(encoded + 4);
            encoded += 8;
            uint32_t palette[4];
            palette[0] = pack(((c0 >> 11) & 0x1F) << 3, expand6((c0 >> 5) & 0x3F), (c0 & 0x1F) << 3, 255);
            palette[1] = pack(((c1 >> 11) & 0x1F) << 3, expand6((c1 >> 5) & 0x3F), (c1 & 0x1F) << 3, 255);
            // Only DXT1 reads the endpoint order as a mode: c0 <= c1 gives a midpoint and a
            // transparent black entry. The other kinds get four colours in either order.
            if (flag == S3TCDecodeFlag::DXT1 && c0 <= c1) {
                uint32_t half = (((palette[0] & 0x00FF00FF) + (palette[1] & 0x00FF00FF)) >> 1) & 0x00FF00FF;
                half |= (((((palette[0] >> 8) & 0xFF) + ((palette[1] >> 8) & 0xFF)) >> 1) << 8);
                palette[2] = half | 0xFF000000;
                palette[3] = 0;
            } else {
                // third also runs over the alpha byte and turns 255 into 765 x 21 >> 6 = 251, so
                // alpha is masked off and set to 255 again.
                palette[2] = (third(palette[0], palette[1]) & 0x00FFFFFF) | 0xFF000000;
                palette[3] = (third(palette[1], palette[0]) & 0x00FFFFFF) | 0xFF000000;
            }
            writeBlock(decoded, width, bx, by, palette, indices, alphaPtr);
        }
    }
}

void atitcImageDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, ATITCDecodeFlag flag) {
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            uint8_t alpha[16];
            const uint8_t* alphaPtr = nullptr;
            if (flag != ATITCDecodeFlag::ATC_RGB) {
                if (flag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA)
                    explicitAlpha(encoded, alpha);
                else
                    interpolatedAlpha(encoded, alpha);
                alphaPtr = alpha;
                encoded += 8;
            }
            uint32_t c0 = le16(encoded), c1 = le16(encoded + 2);
            uint32_t indices = le32(encoded + 4);
            encoded += 8;
            uint32_t p0 = pack((c0 & 0x1F) << 3, expand6((c0 >> 4) & 0x3F), ((c0 >> 10) & 0x1F) << 3, 0);
            uint32_t p1 = pack((c1 & 0x1F) << 3, expand6((c1 >> 5) & 0x3F), ((c1 >> 11) & 0x1F) << 3, 0);
            uint32_t palette[4];
            // The top bit of c0 selects the mode. When it is clear, the endpoints sit at indices 0
            // and 3 with the thirds between them, whereas the S3TC palette has them at 0 and 1.
            if (c0 & 0x8000) {
                uint32_t rb = ((p0 & 0x00FF00FF) - ((p1 & 0x00FF00FF) >> 2)) & 0x00FF00FE;
                uint32_t g = ((p0 & 0xFF00) - ((p1 & 0xFF00) >> 2)) & 0xFF00;
                palette[0] = 0;
                palette[1] = rb | g;
                palette[2] = p0;
                palette[3] = p1;
            } else {
                palette[0] = p0;
                palette[1] = third(p0, p1) & 0x00FFFFFF;
                palette[2] = third(p1, p0) & 0x00FFFFFF;
                palette[3] = p1;
            }
            for (auto& c : palette) {
                if (c != 0)
                    c |= 0xFF000000;
            }
            writeBlock(decoded, width, bx, by, palette, indices, alphaPtr);
        }
    }
}

} // namespace gx
