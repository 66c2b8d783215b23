#pragma once

#include <string>

namespace nxf {

// The text without the leading and trailing characters that occur in `set`.
std::string trim(const std::string& text, const std::string& set);

// Two upper-case hex digits per byte, high half first.
std::string bytesToHex(const unsigned char* bytes, int length);

} // namespace nxf
