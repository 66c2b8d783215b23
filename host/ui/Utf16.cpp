#include "host/ui/Utf16.h"

namespace host {
namespace {

// Bytes of the UTF-8 sequence at i and the UTF-16 units it stands for.
void sequenceAt(const std::string& s, std::size_t i, std::size_t& bytes, std::size_t& units) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    bytes = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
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
        if (n + units > utf16Index)
            break;
        i += bytes;
        n += units;
    }
    return i;
}

} // namespace host
