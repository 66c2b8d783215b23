/*
 * Counts, converts, classifies and edits Unicode text, and formats strings. Counting doubles as
 * the validity check: it answers 0 for ill-formed text, and splitCharacters relies on that before
 * it cuts by first bytes alone. The four conversions share convertWhole and differ only in their
 * unit types and buffer sizes. StringUTF8 keeps one string per character, so its positions count
 * characters, not bytes.
 */
#include "base/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/ConvertUTF.h"

namespace gx {

namespace {
// Splits well-formed UTF-8 text (up to its first zero byte) into characters.
std::vector<std::string> splitCharacters(const std::string& text) {
    std::vector<std::string> characters;
    // A count above 0 proves that each sequence is legal and complete, so the loop below cannot
    // step over the terminator.
    if (text.empty() || countUtf8Characters(text.c_str()) == 0) {
        return characters;
    }
    const char* p = text.c_str();
    while (*p != '\0') {
        int length = utf8TrailingBytes(static_cast<unsigned char>(*p));
        characters.emplace_back(p, static_cast<size_t>(length));
        p += length;
    }
    return characters;
}

// The shared shape of the four wrappers: one working buffer sized from the input, one
// strict run, and the output replaced only on success.
template <typename In, typename Out, typename Convert>
bool convertWhole(const In& input, Out& output, size_t outputUnits, Convert convert) {
    if (input.empty()) {
        output.clear();
        return true;
    }
    Out working(outputUnits, 0);
    auto* target = reinterpret_cast<typename Convert::TargetUnit*>(&working[0]);
    auto* targetStart = target;
    auto* targetEnd = target + working.size();
    // The whole size is converted, embedded zero bytes included, while the counting functions stop
    // at the first one.
    auto* source = reinterpret_cast<const typename Convert::SourceUnit*>(input.data());
    if (convert(&source, source + input.size(), &target, targetEnd) != conversionOK) {
        return false;
    }
    // The converter has moved target past the last unit written: one three-byte character starts
    // with a buffer of 6 UTF-16 units and is cut to 1.
    working.resize(static_cast<size_t>(target - targetStart));
    output = std::move(working);
    return true;
}

// This adapter and the three after it name the units convertWhole casts its pointers to, and fix
// the strict mode.
struct Utf8To16 {
    using SourceUnit = unsigned char;
    using TargetUnit = char16_t;
    ConversionResult operator()(const SourceUnit** s, const SourceUnit* se, TargetUnit** t,
                                TargetUnit* te) const {
        return convertUTF8toUTF16(s, se, t, te, strictConversion);
    }
};
struct Utf8To32 {
    using SourceUnit = unsigned char;
    using TargetUnit = char32_t;
    ConversionResult operator()(const SourceUnit** s, const SourceUnit* se, TargetUnit** t,
                                TargetUnit* te) const {
        return convertUTF8toUTF32(s, se, t, te, strictConversion);
    }
};
struct Utf16To8 {
    using SourceUnit = char16_t;
    using TargetUnit = unsigned char;
    ConversionResult operator()(const SourceUnit** s, const SourceUnit* se, TargetUnit** t,
                                TargetUnit* te) const {
        return convertUTF16toUTF8(s, se, t, te, strictConversion);
    }
};
struct Utf32To8 {
    using SourceUnit = char32_t;
    using TargetUnit = unsigned char;
    ConversionResult operator()(const SourceUnit** s, const SourceUnit* se, TargetUnit** t,
                                TargetUnit* te) const {
        return convertUTF32toUTF8(s, se, t, te, strictConversion);
    }
};
} // namespace

// The first byte is counted in: 0xE4 gives 3, not 2.
int utf8TrailingBytes(unsigned char firstByte) {
    return utf8SequenceLength(firstByte);
}

int countUtf8Characters(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + std::strlen(text);
    int count = 0;
    while (p < end) {
        int length = utf8SequenceLength(*p);
        // The length test comes first, so the legality check reads nothing past the end: text
        // ending in E2 82 announces 3 bytes with 2 left.
        if (length > end - p || !isLegalUTF8Sequence(p, length)) {
            return 0;
        }
        p += length;
        ++count;
    }
    return count;
}

namespace StringUtils {

std::string format(const char* format, ...) {
    // Growth after a formatting error cannot cure it; a few tries are enough.
    constexpr int kMaxErrorRetries = 4;
    std::string text(512, '\0');
    int errorRetries = 0;
    while (true) {
        // The argument list is started afresh on each pass, as vsnprintf uses it up.
        va_list args;
        va_start(args, format);
        // The extra one is the string's own terminator slot, so exactly 512 characters fit the
        // first buffer.
        int needed = std::vsnprintf(&text[0], text.size() + 1, format, args);
        va_end(args);
        if (needed < 0) {
            if (++errorRetries > kMaxErrorRetries) {
                return std::string();
            }
            // Errors grow the buffer from 512 to 768, 1152, 1728 and 2592; the fifth gives empty
            // text.
            text.resize(text.size() + text.size() / 2);
            continue;
        }
        if (static_cast<size_t>(needed) <= text.size()) {
            text.resize(static_cast<size_t>(needed));
            return text;
        }
        // The length needed is now known, so the next pass fits: 600 characters cut at 512 are
        // printed again into 600.
        text.resize(static_cast<size_t>(needed));
    }
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16) {
    return convertWhole(utf8, outUtf16, utf8.size() * 2, Utf8To16());
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32) {
    // A code point takes at least one byte, so the byte count is room enough.
    return convertWhole(utf8, outUtf32, utf8.size(), Utf8To32());
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8) {
    // Room enough: a UTF-16 unit alone needs at most 3 bytes, and a surrogate pair 4 for its two
    // units.
    return convertWhole(utf16, outUtf8, utf16.size() * 4, Utf16To8());
}

bool UTF32ToUTF8(const std::u32string& utf32, std::string& outUtf8) {
    return convertWhole(utf32, outUtf8, utf32.size() * 4, Utf32To8());
}

bool isUnicodeSpace(char32_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

// Wider than the Han ideographs: kana and Hangul syllables count too. The last range lies above
// 0xFFFF, so pass whole code points, not surrogate halves.
bool isCJKUnicode(char32_t ch) {
    return (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0x2E80 && ch <= 0x2FDF) ||
           (ch >= 0x2FF0 && ch <= 0x30FF) || (ch >= 0x3100 && ch <= 0x31BF) ||
           (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) ||
           (ch >= 0x1F004 && ch <= 0x1F682);
}

long getCharacterCountInUTF8String(const std::string& utf8) {
    return countUtf8Characters(utf8.c_str());
}

StringUTF8::StringUTF8(const std::string& newStr) {
    replace(newStr);
}

void StringUTF8::replace(const std::string& newStr) {
    _str = splitCharacters(newStr);
}

std::string StringUTF8::getAsCharSequence() const {
    return getAsCharSequence(0, _str.size());
}

std::string StringUTF8::getAsCharSequence(std::size_t pos, std::size_t len) const {
    std::string text;
    if (pos >= _str.size()) {
        return text;
    }
    // Comparing len with what remains avoids overflow in pos + len: of five characters, pos 3 and
    // len 10 end at 5.
    std::size_t end = len < _str.size() - pos ? pos + len : _str.size();
    for (std::size_t i = pos; i < end; ++i) {
        text += _str[i];
    }
    return text;
}

bool StringUTF8::deleteChar(std::size_t pos) {
    // Unlike insert, this needs a character at pos, so a position equal to the length is refused.
    if (pos >= _str.size()) {
        return false;
    }
    _str.erase(_str.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

bool StringUTF8::insert(std::size_t pos, const std::string& insertStr) {
    if (pos > _str.size()) {
        return false;
    }
    // Empty or ill-formed text splits into no characters: the list stays as it was and the answer
    // is still true.
    std::vector<std::string> characters = splitCharacters(insertStr);
    _str.insert(_str.begin() + static_cast<std::ptrdiff_t>(pos), characters.begin(), characters.end());
    return true;
}

} // namespace StringUtils

} // namespace gx
