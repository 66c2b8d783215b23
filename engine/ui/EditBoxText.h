#pragma once

#include <cstddef>
#include <string>

namespace gx {
namespace ui {

// Text rules of the edit box, counted in UTF-16 units as the native control counts.
class EditBoxText {
public:
    // Whether replacing [location, location + length) by the replacement keeps the text
    // within maxLength; a negative maximum allows anything, a range past the end nothing.
    static bool allowsChange(const std::string& text, std::size_t location, std::size_t length,
                             const std::string& replacement, int maxLength);
    // The text cut to maxLength units (negative: unchanged); a cut never splits a character.
    static std::string cutToMaxLength(const std::string& text, int maxLength);
    // The text without its last character (the whole of one outside the Basic Multilingual
    // Plane).
    static std::string withoutLastCharacter(const std::string& text);
    // The text without U+FFFC (object replacement character).
    static std::string withoutObjectReplacement(const std::string& text);
    // One "●" per UTF-8 byte of the text.
    static std::string secretMask(const std::string& text);
};

// The font size a box of this height starts with: two thirds of it, in whole points; a height
// a script made NaN, negative or past any screen gives 0 or 4096.
inline int editBoxFontSize(float height) {
    const float size = height * 2 / 3;
    if (!(size > 0.0f))
        return 0;
    return size < 4096.0f ? static_cast<int>(size) : 4096;
}

} // namespace ui
} // namespace gx
