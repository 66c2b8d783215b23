/*
 * Translates positions by walking UTF-8 text one sequence at a time, counting bytes and UTF-16
 * units side by side. sequenceAt gives the step for each walk and moves at least one byte, so
 * malformed text cannot stall a loop. The list functions keep their place between entries, which
 * is why their input must ascend.
 */
#include "host/ui/Utf16.h"

namespace host {
namespace {

// Bytes of the UTF-8 sequence at i and the UTF-16 units it stands for.
void sequenceAt(const std::string& s, std::size_t i, std::size_t& bytes, std::size_t& units) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. A
    // stray continuation byte counts as one.
    bytes = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text shrinks to its lead byte, which keeps the loop
    // below within the string.
    if (i + bytes > s.size())
        bytes = 1;
    for (std::size_t k = 1; k < bytes; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            bytes = 1;
            break;
        }
    }
    units = bytes == 4 ? 2 : 1;
}

} // namespace

std::size_t Utf16::length(const std::string& utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t bytes, units;
        sequenceAt(utf8, i, bytes, units);
        i += bytes;
        n += units;
    }
    return n;
}

std::size_t Utf16::byteOffset(const std::string& utf8, std::size_t utf16Index) {
    std::size_t i = 0, n = 0;
    while (i < utf8.size()) {
        std::size_t bytes, units;
        sequenceAt(utf8, i, bytes, units);
        // For a one-byte letter followed by a four-byte character, index 2 falls inside the pair:
        // 1 + 2 exceeds 2, so the result is byte 1. Index 3 gives byte 5.
        if (n + units > utf16Index)
            break;
        i += bytes;
        n += units;
    }
    return i;
}

std::vector<std::size_t> Utf16::byteOffsets(const std::string& utf8,
                                            const std::vector<std::size_t>& ascending) {
    std::vector<std::size_t> out;
    out.reserve(ascending.size());
    std::size_t i = 0, n = 0;
    for (const std::size_t index : ascending) {
        while (i < utf8.size()) {
            std::size_t bytes, units;
            sequenceAt(utf8, i, bytes, units);
            if (n + units > index)
                break;
            i += bytes;
            n += units;
        }
        out.push_back(i);
    }
    return out;
}

std::vector<std::size_t> Utf16::unitOffsets(const std::string& utf8,
                                            const std::vector<std::size_t>& ascending) {
    std::vector<std::size_t> out;
    out.reserve(ascending.size());
    std::size_t i = 0, n = 0;
    for (const std::size_t offset : ascending) {
        while (i < utf8.size()) {
            std::size_t bytes, units;
            sequenceAt(utf8, i, bytes, units);
            // With the same five-byte text, offset 3 cuts the second character and gives 1 unit;
            // offset 5 gives 3.
            if (i + bytes > offset)
                break;
            i += bytes;
            n += units;
        }
        out.push_back(n);
    }
    return out;
}

} // namespace host
