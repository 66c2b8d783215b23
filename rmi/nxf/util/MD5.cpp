/*
 * Computes MD5 digests over input that may arrive in pieces. md5Init sets the start state,
 * md5Update may then be called repeatedly, and md5Final pads the message and writes the digest.
 * The context carries everything between calls: the running state, the bit count, and a buffer for
 * input that does not yet fill a 64-byte block. The fill level of that buffer is not stored but
 * derived from the bit count, so the two must stay in step. The context has no lock, so one
 * context must not be used by two threads at once.
 */
#include "nxf/util/MD5.h"

#include <cstring>

namespace {

// Reads a little-endian word. memcpy permits an unaligned p, which occurs when md5Update hashes
// straight from the caller's bytes.
inline uint32_t load32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

// Shifts give the same byte order on every host: 0x12345678 is written as 78 56 34 12.
inline void store32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// n must lie between 1 and 31, as a shift by 32 is undefined; the steps use 4 to 23.
inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// A bitwise choice: y's bit where x is 1, z's bit where x is 0.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same choice with z as the selector: x's bit where z is 1, y's where it is 0.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Changes only its first argument. The steps rotate the argument names instead of moving values,
// so they must run in the written order. It expands to two full statements and needs no semicolon.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                     \
    a += f(b, c, d) + (x) + (t);                                                                             \
    a = rotl(a, s) + b;

// Hashes `blocks` whole 64-byte blocks.
void transform(uint32_t state[4], const unsigned char* p, size_t blocks) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, p += 64) {
        // All sixteen words are loaded up front because the rounds take them in different orders:
        // 0, 1, 2, then 1, 6, 11, then 5, 8, 11, then 0, 7, 14 and so on.
        const uint32_t x0 = load32(p), x1 = load32(p + 4), x2 = load32(p + 8), x3 = load32(p + 12);
        const uint32_t x4 = load32(p + 16), x5 = load32(p + 20), x6 = load32(p + 24), x7 = load32(p + 28);
        const uint32_t x8 = load32(p + 32), x9 = load32(p + 36), x10 = load32(p + 40), x11 = load32(p + 44);
        const uint32_t x12 = load32(p + 48), x13 = load32(p + 52), x14 = load32(p + 56), x15 = load32(p + 60);
        // Kept for the additions after the last step, which mix the block's input state into its
        // result.
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        MD5_STEP(MD5_F, a, b, c, d, x0, 0xd76aa478, 7)
        MD5_STEP(MD5_F, d, a, b, c, x1, 0xe8c7b756, 12)
        MD5_STEP(MD5_F, c, d, a, b, x2, 0x242070db, 17)
        MD5_STEP(MD5_F, b, c, d, a, x3, 0xc1bdceee, 22)
        MD5_STEP(MD5_F, a, b, c, d, x4, 0xf57c0faf, 7)
        MD5_STEP(MD5_F, d, a, b, c, x5, 0x4787c62a, 12)
        MD5_STEP(MD5_F, c, d, a, b, x6, 0xa8304613, 17)
        MD5_STEP(MD5_F, b, c, d, a, x7, 0xfd469501, 22)
        MD5_STEP(MD5_F, a, b, c, d, x8, 0x698098d8, 7)
        MD5_STEP(MD5_F, d, a, b, c, x9, 0x8b44f7af, 12)
        MD5_STEP(MD5_F, c, d, a, b, x10, 0xffff5bb1, 17)
        MD5_STEP(MD5_F, b, c, d, a, x11, 0x895cd7be, 22)
        MD5_STEP(MD5_F, a, b, c, d, x12, 0x6b901122, 7)
        MD5_STEP(MD5_F, d, a, b, c, x13, 0xfd987193, 12)
        MD5_STEP(MD5_F, c, d, a, b, x14, 0xa679438e, 17)
        MD5_STEP(MD5_F, b, c, d, a, x15, 0x49b40821, 22)

        MD5_STEP(MD5_G, a, b, c, d, x1, 0xf61e2562, 5)
        MD5_STEP(MD5_G, d, a, b, c, x6, 0xc040b340, 9)
        MD5_STEP(MD5_G, c, d, a, b, x11, 0x265e5a51, 14)
        MD5_STEP(MD5_G, b, c, d, a, x0, 0xe9b6c7aa, 20)
        MD5_STEP(MD5_G, a, b, c, d, x5, 0xd62f105d, 5)
        MD5_STEP(MD5_G, d, a, b, c, x10, 0x02441453, 9)
        MD5_STEP(MD5_G, c, d, a, b, x15, 0xd8a1e681, 14)
        MD5_STEP(MD5_G, b, c, d, a, x4, 0xe7d3fbc8, 20)
        MD5_STEP(MD5_G, a, b, c, d, x9, 0x21e1cde6, 5)
        MD5_STEP(MD5_G, d, a, b, c, x14, 0xc33707d6, 9)
        MD5_STEP(MD5_G, c, d, a, b, x3, 0xf4d50d87, 14)
        MD5_STEP(MD5_G, b, c, d, a, x8, 0x455a14ed, 20)
        MD5_STEP(MD5_G, a, b, c, d, x13, 0xa9e3e905, 5)
        MD5_STEP(MD5_G, d, a, b, c, x2, 0xfcefa3f8, 9)
        MD5_STEP(MD5_G, c, d, a, b, x7, 0x676f02d9, 14)
        MD5_STEP(MD5_G, b, c, d, a, x12, 0x8d2a4c8a, 20)

        MD5_STEP(MD5_H, a, b, c, d, x5, 0xfffa3942, 4)
        MD5_STEP(MD5_H, d, a, b, c, x8, 0x8771f681, 11)
        MD5_STEP(MD5_H, c, d, a, b, x11, 0x6d9d6122, 16)
        MD5_STEP(MD5_H, b, c, d, a, x14, 0xfde5380c, 23)
        MD5_STEP(MD5_H, a, b, c, d, x1, 0xa4beea44, 4)
        MD5_STEP(MD5_H, d, a, b, c, x4, 0x4bdecfa9, 11)
        MD5_STEP(MD5_H, c, d, a, b, x7, 0xf6bb4b60, 16)
        MD5_STEP(MD5_H, b, c, d, a, x10, 0xbebfbc70, 23)
        MD5_STEP(MD5_H, a, b, c, d, x13, 0x289b7ec6, 4)
        MD5_STEP(MD5_H, d, a, b, c, x0, 0xeaa127fa, 11)
        MD5_STEP(MD5_H, c, d, a, b, x3, 0xd4ef3085, 16)
        MD5_STEP(MD5_H, b, c, d, a, x6, 0x04881d05, 23)
        MD5_STEP(MD5_H, a, b, c, d, x9, 0xd9d4d039, 4)
        MD5_STEP(MD5_H, d, a, b, c, x12, 0xe6db99e5, 11)
        MD5_STEP(MD5_H, c, d, a, b, x15, 0x1fa27cf8, 16)
        MD5_STEP(MD5_H, b, c, d, a, x2, 0xc4ac5665, 23)

        MD5_STEP(MD5_I, a, b, c, d, x0, 0xf4292244, 6)
        MD5_STEP(MD5_I, d, a, b, c, x7, 0x432aff97, 10)
        MD5_STEP(MD5_I, c, d, a, b, x14, 0xab9423a7, 15)
        MD5_STEP(MD5_I, b, c, d, a, x5, 0xfc93a039, 21)
        MD5_STEP(MD5_I, a, b, c, d, x12, 0x655b59c3, 6)
        MD5_STEP(MD5_I, d, a, b, c, x3, 0x8f0ccc92, 10)
        MD5_STEP(MD5_I, c, d, a, b, x10, 0xffeff47d, 15)
        MD5_STEP(MD5_I, b, c, d, a, x1, 0x85845dd1, 21)
        MD5_STEP(MD5_I, a, b, c, d, x8, 0x6fa87e4f, 6)
        MD5_STEP(MD5_I, d, a, b, c, x15, 0xfe2ce6e0, 10)
        MD5_STEP(MD5_I, c, d, a, b, x6, 0xa3014314, 15)
        MD5_STEP(MD5_I, b, c, d, a, x13, 0x4e0811a1, 21)
        MD5_STEP(MD5_I, a, b, c, d, x4, 0xf7537e82, 6)
        MD5_STEP(MD5_I, d, a, b, c, x11, 0xbd3af235, 10)
        MD5_STEP(MD5_I, c, d, a, b, x2, 0x2ad7d2bb, 15)
        MD5_STEP(MD5_I, b, c, d, a, x9, 0xeb86d391, 21)

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I
#undef MD5_STEP

} // namespace

// The buffer is left unset: a zero count means that no byte of it is in use.
void md5Init(MD5Context* context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->count[0] = 0;
    context->count[1] = 0;
}

// Tops up a part-filled buffer first, then hashes whole blocks directly from the input and keeps
// the rest for the next call. How a message is split over calls does not affect its digest.
void md5Update(MD5Context* context, const unsigned char* bytes, int length) {
    if (length <= 0)
        return;
    size_t len = static_cast<size_t>(length);
    const uint32_t before = context->count[0];
    // The count is in bits, so after 70 bytes it is 560, and (560 >> 3) & 63 gives 6 bytes
    // waiting.
    size_t used = (before >> 3) & 63;
    context->count[0] = before + (static_cast<uint32_t>(len) << 3);
    // A sum below the old value means the low word wrapped, which carries one into the high word.
    if (context->count[0] < before)
        ++context->count[1];
    // Adds the bits that the 32-bit shift above dropped: 0x20000000 bytes are 2^32 bits, so the
    // low word gains 0 and the high word 1.
    context->count[1] += static_cast<uint32_t>(len >> 29);
    if (used != 0) {
        size_t take = 64 - used;
        if (len < take) {
            std::memcpy(context->buffer + used, bytes, len);
            return;
        }
        std::memcpy(context->buffer + used, bytes, take);
        transform(context->state, context->buffer, 1);
        bytes += take;
        len -= take;
    }
    if (len >= 64) {
        transform(context->state, bytes, len / 64);
        bytes += len & ~static_cast<size_t>(63);
        len &= 63;
    }
    // The buffer holds nothing pending at this point, so the remainder goes to its start.
    if (len != 0)
        std::memcpy(context->buffer, bytes, len);
}

void md5Final(MD5Context* context, unsigned char digest[16]) {
    // Both words are taken as the message length alone: the padding goes straight into the buffer,
    // not through md5Update, and so is not counted.
    const uint32_t bitsLow = context->count[0];
    const uint32_t bitsHigh = context->count[1];
    size_t used = (bitsLow >> 3) & 63;
    // There is room for this marker byte, since md5Update hashes a block as soon as it is full and
    // leaves at most 63 bytes.
    context->buffer[used++] = 0x80;
    // Bytes 56 to 63 are reserved for the length. With 55 bytes pending, used is now 56 and one
    // block suffices; with 56 pending it is 57, and the length needs a further block.
    if (used > 56) {
        std::memset(context->buffer + used, 0, 64 - used);
        transform(context->state, context->buffer, 1);
        used = 0;
    }
    std::memset(context->buffer + used, 0, 56 - used);
    store32(context->buffer + 56, bitsLow);
    store32(context->buffer + 60, bitsHigh);
    transform(context->state, context->buffer, 1);
    for (int i = 0; i < 4; ++i)
        store32(digest + 4 * i, context->state[i]);
    // The zeroed context has no valid start state, so md5Init must run before it is used again.
    std::memset(context, 0, sizeof(*context));
}
