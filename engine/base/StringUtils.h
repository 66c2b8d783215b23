#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gx {

// Number of characters of zero-terminated UTF-8 text; 0 when it is empty or ill-formed.
int countUtf8Characters(const char* text);
// UTF-8 sequence length (1 to 6) announced by a first byte.
int utf8TrailingBytes(unsigned char firstByte);

// The last Unicode code point: char maps and UTF conversions refuse anything above it.
constexpr int kLastCodePoint = 0x10FFFF;

namespace StringUtils {

// printf-style formatting into a string of any length.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Strict conversions: ill-formed input gives false and leaves the output as it was.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32);
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);
bool UTF32ToUTF8(const std::u32string& utf32, std::string& outUtf8);

// The code points with the Unicode White_Space property.
bool isUnicodeSpace(char32_t ch);
bool isCJKUnicode(char32_t ch);

// Characters of the text up to its first zero byte; 0 when ill-formed.
long getCharacterCountInUTF8String(const std::string& utf8);

// UTF-8 text held as a list of characters, for editing by character position.
class StringUTF8 {
public:
    StringUTF8() = default;
    explicit StringUTF8(const std::string& newStr);

    // Ill-formed text leaves the object empty.
    void replace(const std::string& newStr);
    std::size_t length() const { return _str.size(); }
    std::string getAsCharSequence() const;
    // The count is cut at the end; a position beyond the length gives empty text.
    std::string getAsCharSequence(std::size_t pos, std::size_t len) const;
    bool deleteChar(std::size_t pos);
    // Inserts before the character at pos (at the end when pos equals the length).
    bool insert(std::size_t pos, const std::string& insertStr);

private:
    std::vector<std::string> _str;
};

} // namespace StringUtils

} // namespace gx
