#pragma once

#include <string>

namespace host {

// Percent escapes of URLs. Letters and digits always stand as they are; `kept` names the
// other characters that do. Every other byte becomes "%XX" (upper-case hex).
std::string percentEncode(const std::string& text, const std::string& kept);
// "%XX" back to its byte (a "%" without two hex digits stays), "+" to a space on request.
std::string percentDecode(const std::string& text, bool plusIsSpace);

} // namespace host
