#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gx {

// The scrambled-file format the file layer reads transparently. A file of L bytes is
// a lead byte, L - 6 stored bytes, a big-endian 16-bit sum of the stored bytes, a check
// byte, a key byte and a mode byte. Everything else is plain data.
class FileScrambler {
public:
    static constexpr size_t kOverhead = 6;

    // When bytes[0..size) form a scrambled file, writes the content over the first
    // size - 6 bytes, stores its length and returns true; otherwise touches nothing.
    static bool unscramble(unsigned char* bytes, size_t size, size_t* contentSize);

    // The scrambled form of content under the given key and mode bytes. Content of
    // zero bytes gives six bytes that read back raw, so callers refuse it.
    static std::vector<unsigned char> scramble(const unsigned char* content, size_t size, uint8_t key,
                                               uint8_t mode);
};

} // namespace gx
