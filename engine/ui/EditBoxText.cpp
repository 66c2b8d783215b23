/*
 * Applies the edit box's length limit, deletion, filtering and masking to UTF-8 strings. Limits
 * and ranges are given in UTF-16 units, so the length checks go through host::Utf16, while the
 * other functions work on the bytes directly. No state is kept between calls.
 */
#include "ui/EditBoxText.h"

#include "host/ui/Utf16.h"

namespace gx {
namespace ui {

namespace {

const char* const kSecretDot = "\xE2\x97\x8F";
const char* const kObjectReplacement = "\xEF\xBF\xBC";

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool EditBoxText::allowsChange(const std::string& text, std::size_t location, std::size_t length,
                               const std::string& replacement, int maxLength) {
    if (maxLength < 0)
        return true;
    const std::size_t current = host::Utf16::length(text);
    // Compared by subtraction so that location + length cannot overflow; the first test ensures
    // that current - location does not wrap.
    if (location > current || length > current - location)
        return false;
    // Replacing 2 of 5 units by 4 gives 7, which a maximum of 7 still allows.
    return current - length + host::Utf16::length(replacement) <= static_cast<std::size_t>(maxLength);
}

std::string EditBoxText::cutToMaxLength(const std::string& text, int maxLength) {
    if (maxLength < 0 || host::Utf16::length(text) <= static_cast<std::size_t>(maxLength))
        return text;
    return text.substr(0, host::Utf16::byteOffset(text, static_cast<std::size_t>(maxLength)));
}

std::string EditBoxText::withoutLastCharacter(const std::string& text) {
    if (text.empty())
        return text;
    std::size_t end = text.size() - 1;
    std::size_t steps = 0;
    // Three steps suffice because a UTF-8 character has at most four bytes. For "a" plus a
    // three-byte character, end moves from 3 to 1 and "a" remains.
    while (end > 0 && steps < 3 && isContinuationByte(static_cast<unsigned char>(text[end]))) {
        --end;
        ++steps;
    }
    // A lone continuation byte run that has no lead byte goes one byte at a time.
    if (isContinuationByte(static_cast<unsigned char>(text[end])))
        end = text.size() - 1;
    return text.substr(0, end);
}

std::string EditBoxText::withoutObjectReplacement(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kObjectReplacement); at != std::string::npos;
         at = text.find(kObjectReplacement, from)) {
        result.append(text, from, at - from);
        // U+FFFC takes three bytes in UTF-8.
        from = at + 3;
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string EditBoxText::secretMask(const std::string& text) {
    std::string mask;
    mask.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i)
        mask += kSecretDot;
    return mask;
}

} // namespace ui
} // namespace gx
