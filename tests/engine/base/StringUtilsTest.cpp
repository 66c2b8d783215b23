/*
 * Checks the text helpers from both sides: conversions between UTF-8, UTF-16 and UTF-32, the
 * lower-level routines under gx with their cursors and result codes, character counts and classes,
 * and editing by character position. The conversion tables run forward and back, so one row tests
 * two functions. Output variables start with old text, which shows whether a success replaces it
 * and a refusal leaves it alone. The tests share no state beyond the bytes helper.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ConvertUTF.h"
#include "base/StringUtils.h"

namespace su = gx::StringUtils;

namespace {
// Builds a string from raw byte values. The length comes from the list, so zero bytes and
// incomplete sequences survive, which a plain C string literal would not guarantee.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}
} // namespace

TEST(StringUtilsTest, FormatReturnsTheWholeText) {
    // The lengths lie on both sides of 512, so a result cut or missing its last character there
    // would fail the comparison. Length 0 must give an empty string.
    for (size_t length : {0u, 1u, 511u, 512u, 513u, 2000u}) {
        std::string text(length, 'x');
        EXPECT_EQ(su::format("%s", text.c_str()), text) << length;
    }
    EXPECT_EQ(su::format("%d-%s-%.2f", 42, "a", 1.5), "42-a-1.50");
}

TEST(StringUtilsTest, Utf8ToUtf16AndBack) {
    // The pairs reach the edges of the encodings. F0 9F 98 80 is U+1F600: less 0x10000 that is
    // 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00. The last row
    // is U+10FFFF, the highest code point, and U+FFFF is the last that fits one UTF-16 unit.
    const struct {
        std::string utf8;
        std::u16string utf16;
    } table[] = {
        {"", u""},
        {"A", u"A"},
        {bytes({0xC3, 0xA9}), u"\u00E9"},
        {bytes({0xE4, 0xB8, 0xAD}), u"\u4E2D"},
        {bytes({0xEF, 0xBF, 0xBF}), u"\uFFFF"},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), std::u16string{0xD83D, 0xDE00}},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::u16string{0xDBFF, 0xDFFF}},
    };
    for (const auto& c : table) {
        // Starting from "old" proves that the result replaces the output instead of being
        // appended. For the empty row this means success with the output cleared.
        std::u16string utf16 = u"old";
        ASSERT_TRUE(su::UTF8ToUTF16(c.utf8, utf16));
        EXPECT_EQ(utf16, c.utf16);
        std::string utf8 = "old";
        ASSERT_TRUE(su::UTF16ToUTF8(c.utf16, utf8));
        EXPECT_EQ(utf8, c.utf8);
    }
}

TEST(StringUtilsTest, Utf8ToUtf32AndBack) {
    // One string holds sequences of one, two, three and four bytes, so a wrong step after any of
    // them would spoil the rest: 10 bytes become 4 code points.
    std::string utf8 = "a" + bytes({0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80});
    std::u32string utf32;
    ASSERT_TRUE(su::UTF8ToUTF32(utf8, utf32));
    EXPECT_EQ(utf32, (std::u32string{U'a', 0xE9, 0x4E2D, 0x1F600}));
    std::string back;
    ASSERT_TRUE(su::UTF32ToUTF8(utf32, back));
    EXPECT_EQ(back, utf8);
}

TEST(StringUtilsTest, IllFormedUtf8IsRefusedAndOutputKept) {
    // The second byte decides several rows: after ED it may go no higher than 9F, or the result is
    // a surrogate, and after F4 no higher than 8F, or it passes U+10FFFF. The last row puts good
    // text before a cut sequence, so a partial result would show.
    const std::string refused[] = {
        bytes({0xC0, 0x80}),                         // overlong zero
        bytes({0xC1, 0xBF}),                         // overlong two-byte
        bytes({0xE0, 0x80, 0xAF}),                   // overlong three-byte
        bytes({0xF0, 0x80, 0x80, 0xAF}),             // overlong four-byte
        bytes({0xED, 0xA0, 0x80}),                   // surrogate D800
        bytes({0xED, 0xBF, 0xBF}),                   // surrogate DFFF
        bytes({0xF4, 0x90, 0x80, 0x80}),             // above U+10FFFF
        bytes({0xED, 0x3C, 0x80}),                   // ED before a non-continuation '<'
        bytes({0xF4, 0x3C, 0x80, 0x80}),             // F4 before a non-continuation '<'
        bytes({0xF5, 0x80, 0x80, 0x80}),             // lead above F4
        bytes({0x80}),                               // lone continuation
        bytes({0xBF, 0x41}),                         // continuation then letter
        bytes({0xC3, 0x41}),                         // missing continuation
        bytes({0xE4, 0xB8}),                         // cut three-byte sequence
        bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),       // five-byte form
        bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), // six-byte form
        bytes({0xFE}),
        bytes({0xFF}),
        "ok" + bytes({0xE4}),
    };
    for (const std::string& input : refused) {
        SCOPED_TRACE(::testing::PrintToString(input));
        std::u16string utf16 = u"kept";
        EXPECT_FALSE(su::UTF8ToUTF16(input, utf16));
        EXPECT_EQ(utf16, u"kept");
        std::u32string utf32 = U"kept";
        EXPECT_FALSE(su::UTF8ToUTF32(input, utf32));
        EXPECT_EQ(utf32, U"kept");
        // The count is 0 for the whole string, not the number of good characters before the fault:
        // "ok" followed by E4 gives 0, not 2.
        EXPECT_EQ(gx::countUtf8Characters(input.c_str()), 0);
    }
}

TEST(StringUtilsTest, IllFormedUtf16AndUtf32AreRefused) {
    // In the last row a valid pair follows the stray high surrogate. The good pair does not rescue
    // the text; the whole input is refused.
    const std::u16string refused16[] = {
        std::u16string{0xDC00},                 // lone low surrogate
        std::u16string{0x0041, 0xD83D},         // high surrogate at the end
        std::u16string{0xD83D, 0x0041},         // high surrogate then a letter
        std::u16string{0xD83D, 0xD83D, 0xDE00}, // high surrogate then a pair
    };
    for (const auto& input : refused16) {
        std::string out = "kept";
        EXPECT_FALSE(su::UTF16ToUTF8(input, out));
        EXPECT_EQ(out, "kept");
    }
    // 0xFFFFFFFF would turn into -1 if it were handled as a signed number and could slip under an
    // upper limit. The leading 'a' is convertible, so writing straight into the output would lose
    // "kept".
    for (char32_t bad : {char32_t(0x110000), char32_t(0xD800), char32_t(0xDFFF), char32_t(0xFFFFFFFF)}) {
        std::string out = "kept";
        EXPECT_FALSE(su::UTF32ToUTF8(std::u32string{U'a', bad}, out)) << std::hex << bad;
        EXPECT_EQ(out, "kept");
    }
}

TEST(StringUtilsTest, ConversionRoutineResultCodes) {
    // Output full: code 2, the input cursor left on the sequence that did not fit.
    const std::string pair = bytes({0x41, 0xF0, 0x9F, 0x98, 0x80});
    const auto* source = reinterpret_cast<const unsigned char*>(pair.data());
    const unsigned char* cursor = source;
    // Two units of room: 'A' takes one, and the surrogate pair needs two where one is left.
    // Neither half may be written, so target stops at out + 1 and the input cursor at the F0 byte.
    char16_t out[2];
    char16_t* target = out;
    EXPECT_EQ(gx::convertUTF8toUTF16(&cursor, source + pair.size(), &target, out + 2, gx::strictConversion),
              gx::targetExhausted);
    EXPECT_EQ(cursor, source + 1);
    EXPECT_EQ(target, out + 1);

    // Input ends inside a sequence: code 1.
    cursor = source;
    target = out;
    // source + 3 ends after 41 F0 9F, two bytes into the four-byte sequence.
    EXPECT_EQ(gx::convertUTF8toUTF16(&cursor, source + 3, &target, out + 2, gx::strictConversion),
              gx::sourceExhausted);

    // Out of range UTF-32 becomes U+FFFD and the walk goes on, ending with code 3.
    const char32_t wide[] = {0x110000, U'b'};
    const char32_t* wideCursor = wide;
    unsigned char bytesOut[8];
    unsigned char* byteTarget = bytesOut;
    EXPECT_EQ(gx::convertUTF32toUTF8(&wideCursor, wide + 2, &byteTarget, bytesOut + 8, gx::strictConversion),
              gx::sourceIllegal);
    EXPECT_EQ(std::string(bytesOut, byteTarget), bytes({0xEF, 0xBF, 0xBD, 'b'}));
}

TEST(StringUtilsTest, CharacterCounts) {
    const std::string twoChineseAndA = bytes({0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}) + "a";
    EXPECT_EQ(gx::countUtf8Characters(twoChineseAndA.c_str()), 3);
    EXPECT_EQ(gx::countUtf8Characters(""), 0);
    EXPECT_EQ(su::getCharacterCountInUTF8String(twoChineseAndA), 3);
    // Counting stops at the first zero byte.
    EXPECT_EQ(su::getCharacterCountInUTF8String(std::string("ab\0cd", 5)), 2);

    // The result counts the first byte too, whatever the name suggests: 0xC0 gives 2. A
    // continuation byte such as 0xBF gives 1, and leads from 0xF8 up give 5 or 6 although the
    // conversions refuse such sequences.
    const struct {
        unsigned char first;
        int length;
    } lengths[] = {{0x00, 1}, {0x7F, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
                   {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (const auto& c : lengths) {
        EXPECT_EQ(gx::utf8TrailingBytes(c.first), c.length) << int(c.first);
    }
}

TEST(StringUtilsTest, CharacterClasses) {
    for (char32_t space :
         {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(su::isUnicodeSpace(space)) << std::hex << space;
    }
    // The near misses: 0x200B follows directly after the space 0x200A, and neither it nor 0xFEFF
    // counts as a space.
    for (char32_t other : {0x08, 0x0E, 0x41, 0x200B, 0xFEFF, 0x3001}) {
        EXPECT_FALSE(su::isUnicodeSpace(other)) << std::hex << other;
    }
    // Pairs of neighbours pin the upper limits: 0x9FBF is in and 0x9FC0 out, 0x1F682 in and
    // 0x1F683 out. 0xFF00 - 0x04D0 is 0xFA30.
    for (char32_t cjk : {0x4E00, 0x9FBF, 0x3042, 0xAC00, 0xFF00 - 0x04D0, 0x1F004, 0x1F682}) {
        EXPECT_TRUE(su::isCJKUnicode(cjk)) << std::hex << cjk;
    }
    for (char32_t other : {0x41, 0x9FC0, 0x2FE0, 0xD7B0, 0x1F683}) {
        EXPECT_FALSE(su::isCJKUnicode(other)) << std::hex << other;
    }
}

TEST(StringUtilsTest, StringUtf8Editing) {
    const std::string zhong = bytes({0xE4, 0xB8, 0xAD});
    // Positions and lengths count characters, not bytes: these 5 bytes have length 3.
    su::StringUTF8 text("a" + zhong + "b");
    EXPECT_EQ(text.length(), 3u);
    EXPECT_EQ(text.getAsCharSequence(1, 1), zhong);
    // A count that runs past the end is cut to what is there, and a start equal to the length
    // gives an empty string.
    EXPECT_EQ(text.getAsCharSequence(1, 99), zhong + "b");
    EXPECT_EQ(text.getAsCharSequence(3, 1), "");

    // Inserting at the length appends. The text grows from 3 to 5 characters over the first two
    // calls, so position 6 is past the end and refused.
    EXPECT_TRUE(text.insert(3, "!"));
    EXPECT_TRUE(text.insert(0, zhong));
    EXPECT_FALSE(text.insert(6, "x"));
    EXPECT_EQ(text.getAsCharSequence(), zhong + "a" + zhong + "b!");

    // Position 2 is the second three-byte character, so all three of its bytes must go. The last
    // valid position is length - 1.
    EXPECT_TRUE(text.deleteChar(2));
    EXPECT_FALSE(text.deleteChar(text.length()));
    EXPECT_EQ(text.getAsCharSequence(), zhong + "ab!");

    // Ill-formed text gives no characters.
    EXPECT_TRUE(text.insert(1, bytes({0xC0, 0x80})));
    EXPECT_EQ(text.length(), 4u);
    // An object built from ill-formed text is empty but usable, as the insert at position 0 shows.
    su::StringUTF8 broken(bytes({0xE4, 0xB8}));
    EXPECT_EQ(broken.length(), 0u);
    EXPECT_FALSE(broken.deleteChar(0));
    EXPECT_TRUE(broken.insert(0, "x"));
    EXPECT_EQ(broken.getAsCharSequence(), "x");
    broken.replace("");
    EXPECT_EQ(broken.length(), 0u);
}
