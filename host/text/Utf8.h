#pragma once

#include <cstdint>
#include <string>

namespace host {

// Appends the UTF-8 form of a Unicode scalar value. False, and nothing appended, for a
// surrogate or a value above U+10FFFF.
bool appendUtf8(std::string& out, std::uint32_t codepoint);

} // namespace host
