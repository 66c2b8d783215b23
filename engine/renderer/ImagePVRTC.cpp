// Software decoding of PVRTC version 1 for GLs without the format.
#include "renderer/ImagePVRTC.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gx {

namespace {

// Colour channels in 5 bits, alpha in 4, as the blocks store them once expanded.
struct Colour {
    int r = 0, g = 0, b = 0, a = 0;
};

struct Block {
    uint32_t modulation = 0;
    Colour a, b;
    bool punchThrough = false; // the mode bit
};

int expand4to5(int v) {
    return (v << 1) | (v >> 3);
}
int expand3to5(int v) {
    return (v << 2) | (v >> 1);
}

uint32_t readWordLE(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

Block readBlock(const unsigned char* p) {
    Block block;
    block.modulation = readWordLE(p);
    const uint32_t word = readWordLE(p + 4);
    block.punchThrough = (word & 1) != 0;
    if (word & 0x80000000u) {
        block.b = {int((word >> 26) & 0x1F), int((word >> 21) & 0x1F), int((word >> 16) & 0x1F), 0xF};
    } else {
        block.b = {expand4to5((word >> 24) & 0xF), expand4to5((word >> 20) & 0xF),
                   expand4to5((word >> 16) & 0xF), int((word >> 28) & 7) << 1};
    }
    if (word & 0x8000u) {
        block.a = {int((word >> 10) & 0x1F), int((word >> 5) & 0x1F), expand4to5((word >> 1) & 0xF), 0xF};
    } else {
        block.a = {expand4to5((word >> 8) & 0xF), expand4to5((word >> 4) & 0xF), expand3to5((word >> 1) & 7),
                   int((word >> 12) & 7) << 1};
    }
    return block;
}

// Block index in twiddled order: the bits of x and y interleaved (y in the lower bit of
// each pair) as far as the smaller count reaches, the larger count's high bits above.
uint32_t twiddle(uint32_t x, uint32_t y, uint32_t countX, uint32_t countY) {
    uint32_t minCount = std::min(countX, countY);
    uint32_t out = 0;
    int shift = 0;
    int pairs = 0;
    for (uint32_t m = 1; m < minCount; m <<= 1, ++pairs) {
        out |= ((y & m) ? 1u : 0u) << shift++;
        out |= ((x & m) ? 1u : 0u) << shift++;
    }
    uint32_t rest = (countX > countY ? x : y) >> pairs;
    return out | (rest << shift);
}

const int kWeights[4] = {0, 3, 5, 8};

int wrap(int v, int n) {
    v %= n;
    return v < 0 ? v + n : v;
}

} // namespace

size_t pvrtcDataSize(int width, int height, bool is2bpp) {
    const size_t countX = std::max(width / (is2bpp ? 8 : 4), 2);
    const size_t countY = std::max(height / 4, 2);
    return countX * countY * 8;
}

void pvrtcImageDecode(const unsigned char* data, int width, int height, unsigned char* out, bool is2bpp) {
    const int blockW = is2bpp ? 8 : 4;
    const int blockH = 4;
    const int countX = std::max(width / blockW, 2);
    const int countY = std::max(height / blockH, 2);
    const int total = countX * countY;

    std::vector<Block> blocks(static_cast<size_t>(total));
    for (int by = 0; by < countY; ++by) {
        for (int bx = 0; bx < countX; ++bx) {
            uint32_t index = twiddle(uint32_t(bx), uint32_t(by), uint32_t(countX), uint32_t(countY));
            // Counts that are not powers of two can twiddle past the data: such blocks stay empty.
            if (index < uint32_t(total))
                blocks[size_t(by) * countX + bx] = readBlock(data + size_t(index) * 8);
        }
    }

    // Modulation weights (eighths of colour B) of the whole block area; -1 marks the
    // pixels a 2 bpp block leaves to be interpolated from their neighbours.
    const int areaW = countX * blockW;
    const int areaH = countY * blockH;
    std::vector<int8_t> weight(size_t(areaW) * areaH, 0);
    std::vector<uint8_t> transparent(weight.size(), 0);
    std::vector<uint8_t> interpolation(weight.size(), 0); // 0 both ways, 1 horizontal, 2 vertical
    for (int y = 0; y < areaH; ++y) {
        for (int x = 0; x < areaW; ++x) {
            const Block& block = blocks[size_t(y / blockH) * countX + x / blockW];
            const int lx = x % blockW, ly = y % blockH;
            const size_t at = size_t(y) * areaW + x;
            if (!is2bpp) {
                const int code = (block.modulation >> (2 * (ly * 4 + lx))) & 3;
                if (block.punchThrough) {
                    weight[at] = int8_t(code == 0 ? 0 : (code == 3 ? 8 : 4));
                    transparent[at] = code == 2;
                } else {
                    weight[at] = int8_t(kWeights[code]);
                }
            } else if (!block.punchThrough) {
                weight[at] = int8_t(((block.modulation >> (ly * 8 + lx)) & 1) ? 8 : 0);
            } else if (((lx + ly) & 1) == 0) {
                // Sixteen 2-bit values on a checkerboard; the low bits of entries 0 and 10
                // carry the interpolation flags, so those two take only 0 or 3.
                const int k = ly * 4 + lx / 2;
                int code = (block.modulation >> (2 * k)) & 3;
                const bool flagged = k == 0 || (k == 10 && (block.modulation & 1));
                if (flagged)
                    code = (code & 2) ? 3 : 0;
                weight[at] = int8_t(kWeights[code]);
            } else {
                weight[at] = -1;
                if (block.modulation & 1)
                    interpolation[at] = (block.modulation & (1u << 20)) ? 2 : 1;
            }
        }
    }
    if (is2bpp) {
        auto stored = [&](int x, int y) { return weight[size_t(wrap(y, areaH)) * areaW + wrap(x, areaW)]; };
        std::vector<int8_t> filled = weight;
        for (int y = 0; y < areaH; ++y) {
            for (int x = 0; x < areaW; ++x) {
                const size_t at = size_t(y) * areaW + x;
                if (weight[at] >= 0)
                    continue;
                // Neighbours of a checkerboard gap are stored pixels (or direct-mode ones).
                const int h = std::max<int>(stored(x - 1, y), 0) + std::max<int>(stored(x + 1, y), 0);
                const int v = std::max<int>(stored(x, y - 1), 0) + std::max<int>(stored(x, y + 1), 0);
                if (interpolation[at] == 1)
                    filled[at] = int8_t((h + 1) / 2);
                else if (interpolation[at] == 2)
                    filled[at] = int8_t((v + 1) / 2);
                else
                    filled[at] = int8_t((h + v + 2) / 4);
            }
        }
        weight.swap(filled);
    }

    // Base colours: bilinear between the four blocks whose centres surround the pixel,
    // wrapping around the edges; weights sum to blockW x blockH.
    const int shift = is2bpp ? 1 : 0; // brings the 2 bpp sums to sixteenths
    for (int y = 0; y < height; ++y) {
        const int py = y - blockH / 2;
        const int by0 = (py >= 0 ? py / blockH : (py - blockH + 1) / blockH);
        const int oy = py - by0 * blockH;
        const int y0 = wrap(by0, countY), y1 = wrap(by0 + 1, countY);
        for (int x = 0; x < width; ++x) {
            const int px = x - blockW / 2;
            const int bx0 = (px >= 0 ? px / blockW : (px - blockW + 1) / blockW);
            const int ox = px - bx0 * blockW;
            const int x0 = wrap(bx0, countX), x1 = wrap(bx0 + 1, countX);
            const Block* q[4] = {&blocks[size_t(y0) * countX + x0], &blocks[size_t(y0) * countX + x1],
                                 &blocks[size_t(y1) * countX + x0], &blocks[size_t(y1) * countX + x1]};
            const int w[4] = {(blockW - ox) * (blockH - oy), ox * (blockH - oy), (blockW - ox) * oy, ox * oy};
            int ca[4] = {0, 0, 0, 0}, cb[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                ca[0] += w[i] * q[i]->a.r;
                ca[1] += w[i] * q[i]->a.g;
                ca[2] += w[i] * q[i]->a.b;
                ca[3] += w[i] * q[i]->a.a;
                cb[0] += w[i] * q[i]->b.r;
                cb[1] += w[i] * q[i]->b.g;
                cb[2] += w[i] * q[i]->b.b;
                cb[3] += w[i] * q[i]->b.a;
            }
            // Sixteenths of 5-bit channels and a 4-bit alpha to 8 bits, by bit replication.
            int a8[4], b8[4];
            for (int c = 0; c < 4; ++c) {
                const int va = ca[c] >> shift, vb = cb[c] >> shift;
                a8[c] = c < 3 ? (va >> 1) + (va >> 6) : va + (va >> 4);
                b8[c] = c < 3 ? (vb >> 1) + (vb >> 6) : vb + (vb >> 4);
            }
            // A side that is not a whole number of blocks reaches past the block area:
            // those pixels take the weights of the area's start, as the colours wrap too.
            const size_t at = size_t(wrap(y, areaH)) * areaW + wrap(x, areaW);
            const int m = weight[at];
            unsigned char* p = out + (size_t(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<unsigned char>((a8[c] * (8 - m) + b8[c] * m) >> 3);
            if (transparent[at])
                p[3] = 0;
        }
    }
}

} // namespace gx
