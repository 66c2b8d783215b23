#pragma once

#include <cstddef>
#include <string>

namespace host {

// The phone counts text in UTF-16 code units; Pango counts UTF-8 bytes. These convert
// between the two over UTF-8 text (invalid bytes count as one unit each).
class Utf16 {
public:
    static std::size_t length(const std::string& utf8);
    // The byte offset of a UTF-16 index; an index inside a surrogate pair gives the pair's
    // start, one past the end gives the text's size.
    static std::size_t byteOffset(const std::string& utf8, std::size_t utf16Index);
};

} // namespace host
