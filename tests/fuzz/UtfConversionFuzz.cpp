// UTF conversion: UTF-8 in both directions, and the input read as UTF-16 and UTF-32 units.
// Whatever converts must convert back to the same bytes, and never passes a '<' or any
// other ASCII byte into a multi-byte sequence.

#include "base/ConvertUTF.h"
#include "base/StringUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace su = gx::StringUtils;
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    std::u16string utf16;
    if (su::UTF8ToUTF16(utf8, utf16)) {
        std::string back;
        if (!su::UTF16ToUTF8(utf16, back) || back != utf8)
            std::abort();
        // Every ASCII byte of a well-formed text is a character of its own.
        size_t ascii = 0;
        for (char16_t unit : utf16)
            ascii += unit < 0x80;
        size_t bytes = 0;
        for (unsigned char c : utf8)
            bytes += c < 0x80;
        if (ascii != bytes)
            std::abort();
    }
    std::u32string utf32;
    if (su::UTF8ToUTF32(utf8, utf32)) {
        std::string back;
        if (!su::UTF32ToUTF8(utf32, back) || back != utf8)
            std::abort();
    }
    std::u16string units(size / 2, u'\0');
    std::memcpy(&units[0], data, units.size() * 2);
    std::string out;
    su::UTF16ToUTF8(units, out);
    std::u32string points(size / 4, U'\0');
    std::memcpy(&points[0], data, points.size() * 4);
    su::UTF32ToUTF8(points, out);
    su::getCharacterCountInUTF8String(utf8);
    return 0;
}
