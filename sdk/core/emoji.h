#pragma once

#include <optional>
#include <string>

namespace sdk {

// Emoji and other non-ASCII characters to and from the escaped 7-bit form: a backslash
// becomes two, a character up to U+00FF three octal digits after a backslash, any other
// UTF-16 code unit "\u" and four hexadecimal digits.
class emoji {
public:
    static std::string emojiText(const std::string& text);
    // Absent when the text is not valid in the escaped form.
    static std::optional<std::string> emojiImage(const std::string& text);
};

} // namespace sdk
