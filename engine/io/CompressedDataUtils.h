#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/types.h>

namespace gx {

// Recognises and unwraps the compressed data the engine reads: zlib and gzip streams,
// the GXZ container ("GXZ!" plain, "GXZp" keystream-scrambled) and the "NZ!" wrapper.
// Every buffer handed out comes from malloc and is freed by the caller; on failure the
// out pointer is null. Safe from any thread.
class CompressedDataUtils {
public:
    static constexpr size_t kDefaultInflateLimit = size_t(64) << 20;
    static constexpr ssize_t kDefaultInflateHint = 256 * 1024;

    // Inflates a zlib or gzip stream into a buffer that starts at the hint and doubles
    // as needed, never past the inflate limit. Returns the output length; 0 and a null
    // *out on failure (damaged or truncated data, or output over the limit).
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);

    // The most bytes inflateMemory may produce, so downloaded data cannot exhaust memory.
    static void setInflateLimit(size_t bytes);
    static size_t getInflateLimit();

    // Whether a header's declared uncompressed size may be allocated as declared: within the
    // inflate limit, and no more than compressedLength bytes of deflate can produce. Logs why not.
    static bool isPlausibleInflatedSize(uint64_t declared, uint64_t compressedLength);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);

    // "GXZ!" or "GXZp" with room for the 16-byte header.
    static bool isGXZBuffer(const unsigned char* buffer, ssize_t length);
    // The uncompressed size from the header, or -1. The input is left unchanged.
    static ssize_t inflateGXZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);
    // XORs the words with the GXZp keystream; applying it twice restores the words.
    static void decodeEncodedGXZ(uint32_t* data, size_t wordCount);

    static bool isZlibWrappedBuffer(const unsigned char* buffer, ssize_t length);
    // The uncompressed size from the "NZ!" header, or -1.
    static ssize_t inflateZlibWrappedBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);
};

} // namespace gx
