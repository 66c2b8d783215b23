#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// The phone counts text in UTF-16 code units; Pango counts UTF-8 bytes. These convert
// between the two over UTF-8 text (invalid bytes count as one unit each).
class Utf16 {
public:
    static std::size_t length(const std::string& utf8);
    // The byte offset of a UTF-16 index; an index inside a surrogate pair gives the pair's
    // start, one past the end gives the text's size.
    static std::size_t byteOffset(const std::string& utf8, std::size_t utf16Index);
    // byteOffset of each index of an ascending list, in one pass over the text.
    static std::vector<std::size_t> byteOffsets(const std::string& utf8,
                                                const std::vector<std::size_t>& ascending);
    // The UTF-16 length of the text before each byte offset of an ascending list (a sequence
    // that an offset cuts is not counted), in one pass.
    static std::vector<std::size_t> unitOffsets(const std::string& utf8,
                                                const std::vector<std::size_t>& ascending);
};

} // namespace host
