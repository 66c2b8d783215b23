/*
 * Inflates zlib and gzip data of unknown size, and unwraps two containers whose headers declare
 * the size. The first path grows a malloc buffer while zlib runs; the container paths check the
 * magic, read a big-endian size and end in one shared helper that demands exactly that many bytes.
 * Both obey one process-wide atomic limit on the output. Scrambled containers are decoded in a
 * copy, with a keystream that is built on first use and only read afterwards.
 */
#include "io/CompressedDataUtils.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <zlib.h>

#include "base/Log.h"
#include "io/Keys.h"

namespace gx {

namespace {

std::atomic<size_t> s_inflateLimit{CompressedDataUtils::kDefaultInflateLimit};

// Also the block length in makeKeystream, so another value would change the keystream words
// themselves and not just their number.
constexpr size_t kKeystreamWords = 1024;
uint32_t s_keystream[kKeystreamWords];
std::once_flag s_keystreamOnce;

uint32_t readBE32(const unsigned char* p) {
    // Independent of the host's byte order: the bytes 00 00 01 02 give 258.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t readBE16(const unsigned char* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Six XXTEA enciphering rounds over the zero-filled keystream taken as one block.
void makeKeystream() {
    constexpr uint32_t delta = 0x9e3779b9;
    const uint32_t* k = keys::kGxzpKey;
    uint32_t* v = s_keystream;
    const size_t n = kKeystreamWords;
    uint32_t sum = 0;
    // The block is circular: the word before the first one is the last one.
    uint32_t z = v[n - 1];
    for (int round = 0; round < 6; ++round) {
        sum += delta;
        // Bits 2 and 3 of the sum pick the order of the four key words for this round. In the
        // first round e is 2, so the words 0, 1, 2, 3 use k[2], k[3], k[0], k[1].
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            // For the last word this wraps to word 0, which the current round has already changed.
            const uint32_t y = v[(p + 1) % n];
            // The right side still reads the previous word in z; the assignment then makes z the
            // word just enciphered, ready for the next step.
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
    }
}

// Deflate turns at most 258 bytes into one bit pair of a fixed code: no stream expands by
// more than about 1032 to 1, plus a little for the headers.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kDeflateSlack = 64;

// One-shot inflate of a zlib stream whose uncompressed size is declared in a header.
ssize_t uncompressDeclared(const unsigned char* stream, size_t streamLength, uint32_t size,
                           unsigned char** out) {
    // Runs before the malloc, so a header cannot claim more memory than its stream could fill.
    if (!CompressedDataUtils::isPlausibleInflatedSize(size, streamLength)) {
        return -1;
    }
    // malloc(0) may return null, which would look like a failure. Empty content therefore still
    // gets a one-byte buffer that the caller frees.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (buffer == nullptr) {
        return -1;
    }
    // On entry this is the room in the buffer, on return the number of bytes written.
    uLongf produced = size;
    const int status = uncompress(buffer, &produced, stream, static_cast<uLong>(streamLength));
    // A stream shorter than its header claims would leave bytes nobody wrote.
    if (status != Z_OK || produced != size) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<ssize_t>(size);
}

} // namespace

void CompressedDataUtils::setInflateLimit(size_t bytes) {
    // Zero becomes 1 because the clamp in inflateMemoryWithHint needs an upper bound no smaller
    // than its lower bound of 1.
    s_inflateLimit.store(bytes > 0 ? bytes : 1);
}

size_t CompressedDataUtils::getInflateLimit() {
    return s_inflateLimit.load();
}

bool CompressedDataUtils::isPlausibleInflatedSize(uint64_t declared, uint64_t compressedLength) {
    if (declared > getInflateLimit()) {
        log("CompressedDataUtils: declared size %llu exceeds the limit of %zu bytes",
            static_cast<unsigned long long>(declared), getInflateLimit());
        return false;
    }
    // Beyond this length the product below would overflow 64 bits, and the declared size has
    // already passed the limit.
    if (compressedLength > (UINT64_MAX - kDeflateSlack) / kMaxDeflateRatio) {
        return true;
    }
    // Ten compressed bytes allow 10 * 1032 + 64 = 10384 declared bytes; 10385 are refused.
    if (declared > compressedLength * kMaxDeflateRatio + kDeflateSlack) {
        log("CompressedDataUtils: declared size %llu cannot come from %llu compressed bytes",
            static_cast<unsigned long long>(declared), static_cast<unsigned long long>(compressedLength));
        return false;
    }
    return true;
}

ssize_t CompressedDataUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength,
                                                   unsigned char** out, ssize_t outLengthHint) {
    if (out == nullptr) {
        return 0;
    }
    *out = nullptr;
    // zlib counts its input in an unsigned int, so a longer input could not be handed over in one
    // piece.
    if (in == nullptr || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT_MAX) {
        return 0;
    }
    // Capped to the range of zlib's unsigned int counters, which keeps the casts to uInt below
    // exact.
    const size_t limit = std::min<size_t>(getInflateLimit(), UINT_MAX);
    // A hint of zero or less starts with one byte, and a hint above the limit starts at the limit.
    size_t bufferSize = std::clamp<size_t>(outLengthHint > 0 ? size_t(outLengthHint) : 1, 1, limit);
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (buffer == nullptr) {
        return 0;
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    // 15 + 32: a zlib or a gzip header, detected by zlib.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        std::free(buffer);
        return 0;
    }

    bool ok = false;
    bool atLimit = false;
    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Only the end of the stream counts as success; by then zlib has compared the checksum in
        // the trailer.
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR only says that no progress was possible. Whether input or output ran out is
        // decided by avail_out below.
        if (status != Z_OK && status != Z_BUF_ERROR) {
            break; // data, dictionary, memory or stream error
        }
        // Output space left means the input ran out first: the stream is truncated.
        if (stream.avail_out != 0) {
            break;
        }
        if (bufferSize >= limit) {
            // A buffer filled exactly to the limit may still hold everything: one more
            // call without room lets zlib read the end of the stream.
            if (!atLimit) {
                atLimit = true;
                continue;
            }
            log("CompressedDataUtils: inflated data exceeds the limit of %zu bytes", limit);
            break;
        }
        // Doubling keeps reallocations few: a start of 256 KiB reaches 1 MiB in two steps. The
        // last step is cut off at the limit.
        const size_t grown = std::min(bufferSize * 2, limit);
        unsigned char* bigger = static_cast<unsigned char*>(std::realloc(buffer, grown));
        // A failed realloc leaves the old block valid; it is freed after the loop because ok is
        // still false.
        if (bigger == nullptr) {
            break;
        }
        buffer = bigger;
        // The block may have moved, so the write position is rebuilt from the new base. bufferSize
        // still holds the old size here, which is where the output stopped.
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(grown - bufferSize);
        bufferSize = grown;
    }
    const size_t produced = bufferSize - stream.avail_out;
    inflateEnd(&stream);
    if (!ok) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<ssize_t>(produced);
}

ssize_t CompressedDataUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

bool CompressedDataUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
    // Tests just the two magic bytes; a true answer says nothing about the rest of the stream.
    return buffer != nullptr && length >= 2 && buffer[0] == 0x1f && buffer[1] == 0x8b;
}

bool CompressedDataUtils::isGXZBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer != nullptr && length >= 16 && std::memcmp(buffer, "GXZ", 3) == 0 &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

ssize_t CompressedDataUtils::inflateGXZBuffer(const unsigned char* buffer, ssize_t length,
                                              unsigned char** out) {
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    if (!isGXZBuffer(buffer, length)) {
        return -1;
    }
    const bool scrambled = buffer[3] == 'p';
    // Header layout: type at byte 4, version at 6, size at 12, and the stream from 16. Bytes 8 to
    // 11 are not read.
    const uint16_t compressionType = readBE16(buffer + 4);
    const uint16_t version = readBE16(buffer + 6);
    // Both forms take only compression type 0. The plain form takes versions 0 to 2, the scrambled
    // form only version 0.
    if (compressionType != 0 || (scrambled ? version != 0 : version > 2)) {
        return -1;
    }
    if (!scrambled) {
        return uncompressDeclared(buffer + 16, size_t(length) - 16, readBE32(buffer + 12), out);
    }
    // Unscrambled in a copy: the caller's buffer stays as it was read.
    const size_t tail = size_t(length) - 12;
    // Rounded up to hold a last partial word, whose bytes are copied but not decoded. A length of
    // 33 gives a tail of 21 bytes: six words allocated, five decoded.
    std::vector<uint32_t> words((tail + 3) / 4);
    std::memcpy(words.data(), buffer + 12, tail);
    decodeEncodedGXZ(words.data(), tail / 4);
    const unsigned char* plain = reinterpret_cast<const unsigned char*>(words.data());
    return uncompressDeclared(plain + 4, tail - 4, readBE32(plain), out);
}

void CompressedDataUtils::decodeEncodedGXZ(uint32_t* data, size_t wordCount) {
    // Threads that arrive during the first call wait here until the keystream is complete.
    std::call_once(s_keystreamOnce, makeKeystream);
    // The first 512 words are all covered; past them only every 64th word is.
    constexpr size_t kFullyCovered = 512;
    constexpr size_t kStride = 64;
    size_t position = 0;
    size_t i = 0;
    for (; i < wordCount && i < kFullyCovered; ++i) {
        data[i] ^= s_keystream[position];
        position = (position + 1) % kKeystreamWords;
    }
    // The data moves by 64 words while the keystream moves by one: words 512, 576 and 640 use
    // keystream words 512, 513 and 514. With 512 words or fewer this loop does not run.
    for (; i < wordCount; i += kStride) {
        data[i] ^= s_keystream[position];
        position = (position + 1) % kKeystreamWords;
    }
}

bool CompressedDataUtils::isZlibWrappedBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer != nullptr && length >= 8 && std::memcmp(buffer, "NZ!", 3) == 0;
}

ssize_t CompressedDataUtils::inflateZlibWrappedBuffer(const unsigned char* buffer, ssize_t length,
                                                      unsigned char** out) {
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    if (!isZlibWrappedBuffer(buffer, length)) {
        return -1;
    }
    // The size sits in bytes 4 to 7 and the stream starts at byte 8; byte 3 is not checked.
    return uncompressDeclared(buffer + 8, size_t(length) - 8, readBE32(buffer + 4), out);
}

} // namespace gx
