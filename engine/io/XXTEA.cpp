/*
 * Deciphers a zero-padded copy of the input in place, then uses the length held in the last word
 * both to check the result and to cut it to size. Key and data are taken as little-endian words,
 * so the result does not depend on the byte order of the host. The caller's input is never written
 * to.
 */
#include "io/XXTEA.h"

#include <cstdlib>
#include <cstring>

namespace gx {

namespace {

constexpr uint32_t kDelta = 0x9e3779b9;
// The words are little-endian; on such a host the bytes are the words already.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// y is the word after the one being changed and z the word before it, with the block taken as a
// ring. Both p & 3 and e lie in 0 to 3, so the key index does too.
inline uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, uint32_t p, uint32_t e, const uint32_t* k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// Runs the rounds backwards: sum starts at its final value and falls by kDelta each round, with
// unsigned wrap-around intended. Short blocks get more rounds: n = 2 gives 32, n = 60 gives 6. n
// must not be 0.
void decryptWords(uint32_t* v, uint32_t n, const uint32_t* k) {
    const uint32_t rounds = 6 + 52 / n;
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    for (uint32_t r = 0; r < rounds; ++r) {
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = n - 1;
        // Last word first: v[p - 1] must still be enciphered and y already deciphered when v[p] is
        // undone.
        for (; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= mix(sum, y, z, p, e, k);
        }
        const uint32_t z = v[n - 1];
        y = v[0] -= mix(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

inline uint32_t loadLE(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* retLength) {
    *retLength = 0;
    if (data == nullptr || dataLength == 0 || (key == nullptr && keyLength != 0)) {
        return nullptr;
    }
    unsigned char keyBytes[16] = {};
    if (keyLength > 0) {
        std::memcpy(keyBytes, key, keyLength < 16 ? keyLength : 16);
    }
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) {
        k[i] = loadLE(keyBytes + 4 * i);
    }

    // Room for whole words; the bytes of a last partial word beyond the data stay zero.
    const uint32_t n = dataLength / 4 + (dataLength % 4 != 0 ? 1 : 0);
    uint32_t* v = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
    if (v == nullptr) {
        return nullptr;
    }
    unsigned char* bytes = reinterpret_cast<unsigned char*>(v);
    std::memcpy(bytes, data, dataLength);
    if (!kLittleEndian) {
        for (uint32_t i = 0; i < n; ++i) {
            v[i] = loadLE(bytes + 4 * i);
        }
    }
    if (n >= 2) {
        decryptWords(v, n, k);
    }

    // Three words (b = 12) allow a plain length of 5 to 8. The b < 7 test turns away a single
    // word, which was never deciphered, and keeps b - 7 from wrapping.
    const uint32_t m = v[n - 1];
    const uint32_t b = 4 * n;
    // Only a length that fits the last three words' worth of padding can be genuine.
    if (b < 7 || m < b - 7 || m > b - 4) {
        std::free(v);
        return nullptr;
    }
    unsigned char* result = static_cast<unsigned char*>(std::malloc(size_t(m) + 1));
    if (result != nullptr) {
        if (kLittleEndian) {
            std::memcpy(result, v, m);
        } else {
            // Takes the low byte of each word first: byte 5 is bits 8 to 15 of v[1].
            for (uint32_t i = 0; i < m; ++i) {
                result[i] = static_cast<unsigned char>(v[i / 4] >> (8 * (i % 4)));
            }
        }
        result[m] = 0;
        *retLength = m;
    }
    std::free(v);
    return result;
}

} // namespace gx
