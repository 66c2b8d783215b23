/*
 * Turns content into a self-checking scrambled form and back. Both directions take their byte
 * tables from the configured seed and use the same offset for each position, one subtracting it
 * and the other adding it, so they must stay mirror images. Reading checks the trailer, the lead
 * byte and the sum before it rewrites the buffer in place.
 */
#include "io/FileScrambler.h"

#include "io/Keys.h"

namespace gx {

namespace {

// Every constant of the format follows from the configured seed, so a deployment that
// changes the seed changes the whole format at once.
struct ScrambleTables {
    uint8_t lead[256];
    uint8_t counterStart;
    uint8_t counterStep;

    ScrambleTables() {
        uint64_t state = 1469598103934665603ull; // FNV-1a over the seed
        for (const char* p = keys::kFileScrambleKey; *p != '\0'; ++p) {
            state = (state ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
        }
        auto next = [&state]() {
            state += 0x9E3779B97F4A7C15ull; // splitmix64
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return static_cast<uint8_t>((z ^ (z >> 31)) & 0xFF);
        };
        // The order of the draws is part of the format: 256 lead bytes, then the counter's start,
        // then its step.
        for (uint8_t& b : lead) {
            b = next();
        }
        counterStart = next();
        // Forced odd, so the counter passes through all 256 values before it repeats.
        counterStep = static_cast<uint8_t>(next() | 1);
    }

    uint8_t check(uint8_t key, uint8_t mode) const {
        return static_cast<uint8_t>(lead[key ^ 0xA5] ^ lead[mode] ^ 0x3C);
    }

    uint8_t leadFor(uint8_t mode, uint8_t key, size_t length) const {
        unsigned index = (mode >> 6) * 64u + key;
        // Adds up the bytes of the length. Mode 0x40, key 5 and length 300 (0x012C) give 64 + 5 +
        // 44 + 1 = 114.
        for (size_t l = length; l != 0; l >>= 8) {
            index += static_cast<unsigned>(l & 0xFF);
        }
        return lead[index & 0xFF];
    }

    uint8_t offset(uint8_t key, unsigned selector) const {
        // Selectors 0 to 3 multiply the key by 3, 5, 7 and 9.
        return static_cast<uint8_t>(lead[(key + 64u * selector) & 0xFF] ^ (key * (2u * selector + 3u)));
    }
};

const ScrambleTables& tables() {
    static const ScrambleTables t;
    return t;
}

} // namespace

bool FileScrambler::unscramble(unsigned char* bytes, size_t size, size_t* contentSize) {
    if (bytes == nullptr || size <= kOverhead) {
        return false;
    }
    const ScrambleTables& t = tables();
    const uint8_t mode = bytes[size - 1];
    const uint8_t key = bytes[size - 2];
    if (bytes[size - 3] != t.check(key, mode)) {
        return false;
    }
    if (bytes[0] != t.leadFor(mode, key, size)) {
        return false;
    }
    const unsigned stored = (static_cast<unsigned>(bytes[size - 5]) << 8) | bytes[size - 4];
    const size_t count = size - kOverhead;

    // The sum is checked before anything is rewritten, so a refused file stays as read.
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum = static_cast<uint16_t>(sum + bytes[i + 1]);
    }
    if (sum != stored) {
        return false;
    }

    const uint8_t offsets[4] = {t.offset(key, 0), t.offset(key, 1), t.offset(key, 2), t.offset(key, 3)};
    uint8_t counter = t.counterStart;
    for (size_t i = 0; i < count; ++i) {
        // Each two-bit field of the mode serves one position in four: mode 0xE4 gives the
        // selectors 0, 1, 2, 3 in turn.
        const unsigned selector = (mode >> (2 * (i & 3))) & 3u;
        // The content moves down by one byte. Going forward, each stored byte is read before the
        // next step overwrites it.
        bytes[i] = static_cast<uint8_t>(bytes[i + 1] + counter + offsets[selector]);
        counter = static_cast<uint8_t>(counter + t.counterStep);
    }
    if (contentSize != nullptr) {
        *contentSize = count;
    }
    return true;
}

std::vector<unsigned char> FileScrambler::scramble(const unsigned char* content, size_t size, uint8_t key,
                                                   uint8_t mode) {
    const ScrambleTables& t = tables();
    const size_t length = size + kOverhead;
    std::vector<unsigned char> out(length);
    const uint8_t offsets[4] = {t.offset(key, 0), t.offset(key, 1), t.offset(key, 2), t.offset(key, 3)};
    uint8_t counter = t.counterStart;
    uint16_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned selector = (mode >> (2 * (i & 3))) & 3u;
        // Undoes the addition in unscramble, modulo 256. The sum runs over these stored bytes, so
        // a reader can check it before decoding.
        const uint8_t stored = static_cast<uint8_t>(content[i] - counter - offsets[selector]);
        out[i + 1] = stored;
        sum = static_cast<uint16_t>(sum + stored);
        counter = static_cast<uint8_t>(counter + t.counterStep);
    }
    // Takes the full length with the overhead, since that is the size unscramble sees.
    out[0] = t.leadFor(mode, key, length);
    out[length - 5] = static_cast<uint8_t>(sum >> 8);
    out[length - 4] = static_cast<uint8_t>(sum & 0xFF);
    out[length - 3] = t.check(key, mode);
    out[length - 2] = key;
    out[length - 1] = mode;
    return out;
}

} // namespace gx
