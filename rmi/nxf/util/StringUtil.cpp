/*
 * Trims a set of characters off both ends of a text and writes bytes as hex.
 */
#include "nxf/util/StringUtil.h"

namespace nxf {

std::string trim(const std::string& text, const std::string& set) {
    if (set.empty())
        return text;
    // Searching from the end first settles the text made up only of set characters, so the forward
    // search below must find something.
    const size_t last = text.find_last_not_of(set);
    if (last == std::string::npos)
        return std::string();
    const size_t first = text.find_first_not_of(set);
    return text.substr(first, last - first + 1);
}

std::string bytesToHex(const unsigned char* bytes, int length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (length <= 0)
        return out;
    out.resize(size_t(length) * 2);
    for (int i = 0; i < length; ++i) {
        out[size_t(i) * 2] = digits[bytes[i] >> 4];
        out[size_t(i) * 2 + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

} // namespace nxf
