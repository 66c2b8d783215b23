/*
 * Converts text to a pure ASCII escaped form and back, working on UTF-16 code units in both
 * directions. A character beyond U+FFFF therefore travels as two escapes, which the reader appends
 * one after the other so that they form a pair again.
 */
#include "sdk/core/emoji.h"

#include <unicode/unistr.h>

#include <cstdio>

namespace sdk {

std::string emoji::emojiText(const std::string& text) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::string out;
    for (int32_t i = 0; i < unicode.length(); ++i) {
        const char16_t unit = unicode.charAt(i);
        char escape[8];
        // Doubled so that the reader can tell a literal backslash from the start of an escape.
        if (unit == '\\') {
            out += "\\\\";
        } else if (unit < 0x80) {
            out += char(unit);
        } else if (unit < 0x100) {
            // The width is fixed at three digits so that a digit following in the text is not read
            // as part of the escape: U+00E9 gives "\351".
            std::snprintf(escape, sizeof escape, "\\%03o", unsigned(unit));
            out += escape;
        } else {
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(unit));
            out += escape;
        }
    }
    return out;
}

std::optional<std::string> emoji::emojiImage(const std::string& text) {
    icu::UnicodeString unicode;
    auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The escaped form is 7-bit, so a raw byte above that range makes the whole text invalid.
        if (c >= 0x80)
            return std::nullopt;
        if (c != '\\') {
            unicode.append(char16_t(c));
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            unicode.append(char16_t('\\'));
            // Skips the second backslash; the loop's own step passes the first.
            i += 1;
        } else if (i + 5 < text.size() && text[i + 1] == 'u') {
            unsigned value = 0;
            for (size_t k = 2; k < 6; ++k) {
                const char h = text[i + k];
                const int digit = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : -1;
                if (digit < 0)
                    return std::nullopt;
                value = value * 16 + unsigned(digit);
            }
            unicode.append(char16_t(value));
            i += 5;
        } else if (i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
                   isOctal(text[i + 3])) {
            // For "\351" this is 3 * 64 + 5 * 8 + 1 = 233. Three octal digits can reach 511, hence
            // the limit below.
            const unsigned value = unsigned(text[i + 1] - '0') * 64 + unsigned(text[i + 2] - '0') * 8 +
                                   unsigned(text[i + 3] - '0');
            if (value > 0xff)
                return std::nullopt;
            unicode.append(char16_t(value));
            i += 3;
        } else {
            // A lone or cut-off escape rejects the whole text; no partial result is returned.
            return std::nullopt;
        }
    }
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

} // namespace sdk
