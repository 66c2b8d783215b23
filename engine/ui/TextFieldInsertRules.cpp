/*
 * Reduces keyboard bytes to well-formed UTF-8 and holds them to a character limit, keeping no
 * state between calls. sequenceLength judges one sequence at a time and wellFormed drops whatever
 * it refuses. insert and cut clean their input first, because firstCharacters finds character ends
 * by looking for continuation bytes alone and would miscut broken text.
 */
#include "ui/TextFieldInsertRules.h"

#include <algorithm>

namespace gx {
namespace ui {

namespace {

// The length of the well-formed UTF-8 sequence at the start of bytes (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t sequenceLength(const unsigned char* bytes, std::size_t available) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // These bounds apply to the second byte only. Four leads narrow them, which is what refuses
    // overlong forms, surrogates and values above U+10FFFF: E0 80 80 fails because 80 is below A0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Must come before bytes[1] is read: a sequence cut off by the end of the buffer gives 0
    // instead of a read past it.
    if (available < length)
        return 0;
    if (bytes[1] < low || bytes[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return 0;
    return length;
}

// The first count characters of well-formed text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

} // namespace

std::string TextFieldInsertRules::wellFormed(const char* bytes, std::size_t length) {
    std::string result;
    result.reserve(length);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t at = 0; at < length;) {
        const std::size_t sequence = sequenceLength(data + at, length - at);
        if (sequence == 0) {
            // Skips a single byte, so a good character behind a broken lead survives: E2 41 loses
            // E2 and keeps the "A".
            ++at;
            continue;
        }
        result.append(bytes + at, sequence);
        at += sequence;
    }
    return result;
}

std::size_t TextFieldInsertRules::countCharacters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TextFieldInsertRules::Insertion TextFieldInsertRules::insert(const std::string& current, const char* text,
                                                             std::size_t length, bool maxLengthEnabled,
                                                             int maxLength) {
    Insertion result;
    result.text = wellFormed(text, length);
    if (result.text == "\n" || !maxLengthEnabled)
        return result;
    // Clamped before the cast, since a negative limit would otherwise turn into a huge unsigned
    // one.
    const std::size_t limit = static_cast<std::size_t>(std::max(maxLength, 0));
    const std::size_t count = countCharacters(current);
    if (count >= limit) {
        result.dropped = true;
        result.text.clear();
        return result;
    }
    // With a limit of 5, 3 characters present and 4 offered, 3 + 4 exceeds 5 and the first 2 go
    // through. The subtraction cannot wrap, as a full field has already returned above.
    if (count + countCharacters(result.text) > limit)
        result.text = firstCharacters(result.text, limit - count);
    return result;
}

std::string TextFieldInsertRules::cut(const std::string& text, bool maxLengthEnabled, int maxLength) {
    const std::string valid = wellFormed(text.data(), text.size());
    if (!maxLengthEnabled)
        return valid;
    return firstCharacters(valid, static_cast<std::size_t>(std::max(maxLength, 0)));
}

std::string TextFieldInsertRules::mask(const std::string& text, const std::string& style,
                                       bool maxLengthEnabled, int maxLength) {
    std::size_t count = countCharacters(text);
    if (maxLengthEnabled)
        count = std::min(count, static_cast<std::size_t>(std::max(maxLength, 0)));
    std::string result;
    result.reserve(count * style.size());
    for (std::size_t i = 0; i < count; ++i)
        result += style;
    return result;
}

} // namespace ui
} // namespace gx
