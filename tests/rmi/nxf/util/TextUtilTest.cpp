/*
 * Checks trimming, hex output and the conversion between UTF-8 and wide strings that hold UTF-16
 * units, including the malformed input each direction must refuse.
 */
#include "nxf/base/CException.h"
#include "nxf/util/CTranscoder.h"
#include "nxf/util/StringUtil.h"

#include <gtest/gtest.h>

#include <string>

// The second argument is a set of characters, not a substring: "ab " strips the whole text, and an
// empty set strips nothing.
TEST(StringUtil, Trim) {
    EXPECT_EQ(nxf::trim("  a b  ", " "), "a b");
    EXPECT_EQ(nxf::trim("  a b  ", "ab "), "");
    EXPECT_EQ(nxf::trim("  a b  ", ""), "  a b  ");
    EXPECT_EQ(nxf::trim("", " "), "");
    EXPECT_EQ(nxf::trim("\t\nx\r\n", "\r\n\t"), "x");
}

TEST(StringUtil, BytesToHex) {
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x9C};
    EXPECT_EQ(nxf::bytesToHex(bytes, 2), "0AFF");
    EXPECT_EQ(nxf::bytesToHex(bytes, 4), "0AFF009C");
    EXPECT_EQ(nxf::bytesToHex(bytes, 0), "");
}

TEST(Transcoder, WideToUtf8) {
    using nxf::CTranscoder;
    EXPECT_EQ(CTranscoder::utf16s2utf8s(L"\u00e9"), "\xC3\xA9");
    EXPECT_EQ(CTranscoder::utf16s2utf8s(L"a\u20acz"), "a\xE2\x82\xACz");
    // The explicit length keeps the embedded null in the string; conversion stops there and drops
    // cd.
    EXPECT_EQ(CTranscoder::utf16s2utf8s(std::wstring(L"ab\0cd", 5)), "ab");
    // Characters above U+FFFF are UTF-16 surrogate pairs in a wide string.
    const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
    // The pair joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four UTF-8 bytes.
    EXPECT_EQ(CTranscoder::utf16s2utf8s(pair), "\xF0\x9F\x98\x80");
    // In order: a high surrogate at the end, a low one first, a high one followed by a plain
    // letter, and a value above 0xFFFF.
    const std::wstring refused[] = {
        {wchar_t(0xD800)},
        {wchar_t(0xDC00), wchar_t(0xD800)},
        {wchar_t(0xD83D), L'a'},
        {wchar_t(0x1F600)}, // a whole code point is no UTF-16 unit
    };
    for (const std::wstring& text : refused) {
        // Caught by hand because the code and text are checked as well as the type.
        try {
            CTranscoder::utf16s2utf8s(text);
            ADD_FAILURE() << "accepted unit " << std::hex << int(text[0]);
        } catch (const nxf::CLangException& e) {
            EXPECT_EQ(e.code, 10009);
            EXPECT_EQ(e.text, "nxf::CTranscoder::utf16s2utf8s");
        }
    }
}

TEST(Transcoder, Utf8ToWide) {
    using nxf::CTranscoder;
    EXPECT_EQ(CTranscoder::utf8s2utf16s("\xE2\x82\xAC"), std::wstring(1, wchar_t(0x20AC)));
    EXPECT_EQ(CTranscoder::utf8s2utf16s("\xC3\xA9x"), L"\u00e9x");
    EXPECT_EQ(CTranscoder::utf8s2utf16s(std::string("ab\0cd", 5)), L"ab");
    // The two bytes give (1 << 6) | 0x3F = 0x7F.
    EXPECT_EQ(CTranscoder::utf8s2utf16s("\xC1\xBF"), L"\x7f") << "overlong forms decode to their value";
    const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
    EXPECT_EQ(CTranscoder::utf8s2utf16s("\xF0\x9F\x98\x80"), pair);
    // This is U+10FFFF, the highest code point; F4 90 80 80 below would be 0x110000.
    EXPECT_EQ(CTranscoder::utf8s2utf16s("\xF4\x8F\xBF\xBF"),
              (std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF)}));
    // In order: two sequences cut short, a stray continuation byte, a five-byte form, a lead byte
    // followed by a plain letter, an encoded surrogate, and a value beyond the last code point.
    const char* refused[] = {"\xC3",         "a\xE2\x82",       "\x80", "\xF8\x88\x80\x80\x80", "\xC3\x41",
                             "\xED\xA0\x80", "\xF4\x90\x80\x80"};
    for (const char* text : refused) {
        try {
            CTranscoder::utf8s2utf16s(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const nxf::CLangException& e) {
            EXPECT_EQ(e.code, 10009);
            EXPECT_EQ(e.text, "nxf::CTranscoder::utf8s2utf16s");
        }
    }
}
