/*
 * Checks PKM headers and decodes ETC1 in software. etc1ImageDecode walks the picture block by
 * block, lets decodeBlock expand 8 bytes into 16 RGB pixels and writes those inside the picture as
 * RGB565 or RGB888. Header fields and block words are big-endian. No input size is passed in, so
 * callers must make sure that the header and block bytes are all there.
 */
#include "renderer/ImageETC.h"

#include <cstdint>
#include <cstring>

namespace gx {

namespace {

unsigned int readBE16(const unsigned char* p) {
    return (unsigned(p[0]) << 8) | p[1];
}

// Small and large brightness step for each of the eight table numbers; the sign comes from the
// pixel's own bits.
const int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

int clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

int extend4(int c) {
    return (c << 4) | c;
}
int extend5(int c) {
    // Fills the low bits with the top ones so the full range is reached: 31 becomes 255, 16
    // becomes 132.
    return (c << 3) | (c >> 2);
}

void decodeBlock(const unsigned char* block, unsigned char rgb[16][3]) {
    uint32_t high =
        (uint32_t(block[0]) << 24) | (uint32_t(block[1]) << 16) | (uint32_t(block[2]) << 8) | block[3];
    uint32_t low =
        (uint32_t(block[4]) << 24) | (uint32_t(block[5]) << 16) | (uint32_t(block[6]) << 8) | block[7];
    int base[2][3];
    bool diff = (high >> 1) & 1;
    bool flip = high & 1;
    for (int ch = 0; ch < 3; ++ch) {
        int shift = 27 - ch * 8; // R at bits 31.., G at 23.., B at 15..
        if (diff) {
            int c = (high >> shift) & 0x1F;
            int d = (high >> (shift - 3)) & 0x7;
            // The second colour is a signed three-bit step from the first: c = 20 and d = 6 give
            // 20 - 2 = 18.
            if (d >= 4)
                d -= 8;
            base[0][ch] = extend5(c);
            base[1][ch] = extend5((c + d) & 0x1F);
        } else {
            base[0][ch] = extend4((high >> (shift + 1)) & 0xF);
            base[1][ch] = extend4((high >> (shift - 3)) & 0xF);
        }
    }
    int table[2] = {int((high >> 5) & 7), int((high >> 2) & 7)};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Pixels are numbered down the columns: x = 1, y = 2 is pixel 6, with its two bits at
            // 22 and 6 of low.
            int i = x * 4 + y;
            int index = (((low >> (i + 16)) & 1) << 1) | ((low >> i) & 1);
            // flip splits the block into top and bottom halves instead of left and right.
            int sub = flip ? (y >= 2) : (x >= 2);
            int mod = kModifiers[table[sub]][index & 1];
            if (index & 2)
                mod = -mod;
            for (int ch = 0; ch < 3; ++ch)
                rgb[y * 4 + x][ch] = static_cast<unsigned char>(clamp255(base[sub][ch] + mod));
        }
    }
}

} // namespace

bool pkmIsValid(const unsigned char* header) {
    if (std::memcmp(header, "PKM ", 4) != 0 || std::memcmp(header + 4, "10", 2) != 0)
        return false;
    if (readBE16(header + 6) != 0)
        return false;
    unsigned int encW = readBE16(header + 8), encH = readBE16(header + 10);
    unsigned int w = readBE16(header + 12), h = readBE16(header + 14);
    // The encoded size may exceed the real one by up to 3, the padding to whole blocks: 10 stored
    // as 12 passes, as 14 fails.
    return encW >= w && encW - w < 4 && encH >= h && encH - h < 4;
}

unsigned int pkmGetWidth(const unsigned char* header) {
    return readBE16(header + 12);
}
unsigned int pkmGetHeight(const unsigned char* header) {
    return readBE16(header + 14);
}
unsigned int pkmGetEncodedWidth(const unsigned char* header) {
    return readBE16(header + 8);
}
unsigned int pkmGetEncodedHeight(const unsigned char* header) {
    return readBE16(header + 10);
}

int etc1ImageDecode(const unsigned char* in, unsigned char* out, unsigned int width, unsigned int height,
                    int pixelSize, unsigned int stride) {
    if (pixelSize != 2 && pixelSize != 3)
        return -1;
    unsigned char rgb[16][3];
    for (unsigned int by = 0; by < height; by += 4) {
        // Blocks at the bottom and right edges are decoded whole but written in part: height 10
        // gives 4, 4 and 2 rows.
        unsigned int rows = height - by < 4 ? height - by : 4;
        for (unsigned int bx = 0; bx < width; bx += 4) {
            unsigned int cols = width - bx < 4 ? width - bx : 4;
            decodeBlock(in, rgb);
            in += 8;
            for (unsigned int y = 0; y < rows; ++y) {
                unsigned char* q = out + (by + y) * stride + bx * pixelSize;
                for (unsigned int x = 0; x < cols; ++x) {
                    const unsigned char* c = rgb[y * 4 + x];
                    if (pixelSize == 3) {
                        q[0] = c[0];
                        q[1] = c[1];
                        q[2] = c[2];
                        q += 3;
                    } else {
                        // Packed as RGB565 and stored low byte first: (255, 128, 0) becomes
                        // 0xFC00, written as 00 FC.
                        unsigned int v = ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3);
                        q[0] = static_cast<unsigned char>(v & 0xFF);
                        q[1] = static_cast<unsigned char>(v >> 8);
                        q += 2;
                    }
                }
            }
        }
    }
    return 0;
}

} // namespace gx
