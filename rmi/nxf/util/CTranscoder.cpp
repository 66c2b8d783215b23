/*
 * Converts text between UTF-8 and UTF-16 code units held in wide strings. Both directions walk the
 * input once, decode one character at a time and append its encoded form, stopping at a zero.
 * Malformed input throws instead of being replaced, so a caller gets either the whole text or an
 * exception.
 */
#include "nxf/util/CTranscoder.h"

#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"

#include <cstdint>

namespace nxf {

namespace {

bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string CTranscoder::utf16s2utf8s(const std::wstring& text) {
    std::string out;
    // Three bytes per unit is the worst case, because a surrogate pair turns two units into only
    // four bytes.
    out.reserve(text.size() * 3);
    const size_t count = text.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c == 0)
            break;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9: 0xC0 | 0x03, then 0x80 | 0x29.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (isHighSurrogate(c) && i + 1 < count &&
                   isLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i consumes the
            // low half, so the loop does not meet it again.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[++i]) - 0xDC00);
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0xFFFF && !isHighSurrogate(c) && !isLowSurrogate(c)) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // A lone surrogate, or a unit that is no UTF-16 code unit at all.
            throw CLangException(kTextUtf16ToUtf8);
        }
    }
    return out;
}

std::wstring CTranscoder::utf8s2utf16s(const std::string& text) {
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    out.reserve(text.size());
    while (*p != 0) {
        const uint32_t lead = *p++;
        uint32_t c;
        int follow;
        if (lead < 0x80) {
            c = lead;
            follow = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            follow = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            follow = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            follow = 3;
        } else {
            // Reached by a continuation byte in lead position (0x80 to 0xBF) and by 0xF8 to 0xFF.
            throw CLangException(kTextUtf8ToUtf16);
        }
        for (int i = 0; i < follow; ++i, ++p) {
            // The terminating zero is no continuation byte, so a cut sequence fails here.
            if ((*p & 0xC0) != 0x80)
                throw CLangException(kTextUtf8ToUtf16);
            // Each continuation byte adds six low bits: for E2 82 AC, c goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (*p & 0x3F);
        }
        if (c == 0)
            break; // an overlong zero ends the text like the terminator
        if (c >= 0xD800 && c <= 0xDFFF)
            throw CLangException(kTextUtf8ToUtf16);
        if (c <= 0xFFFF) {
            out += static_cast<wchar_t>(c);
        } else if (c <= 0x10FFFF) {
            // 0x1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200,
            // give DE00.
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            throw CLangException(kTextUtf8ToUtf16);
        }
    }
    return out;
}

} // namespace nxf
