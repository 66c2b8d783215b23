/*
 * Compares the script cipher with the openssl program as an independent AES-128-CBC, then checks
 * that texts survive enciphering, form encoding and the way back. The zero padding records no
 * length and deciphering ends at the first zero byte, so texts meant to come back whole hold none.
 * The comparison needs an openssl command on the machine that runs the tests. FormText's own rules
 * are checked in tables at the end.
 */
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "game/services/FormText.h"
#include "game/services/LegacyScriptCipher.h"
#include "support/TempFolder.h"

namespace {

std::string hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        // Without the cast a byte such as 0xAF would be negative where char is signed, and would
        // index outside the table.
        out.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

// What the openssl program makes of the zero-padded bytes under the key's first 16 bytes
// (cut at a zero byte and at 63 bytes, zero-padded), with sixteen zero bytes as vector.
std::string opensslCipher(const testsupport::TempFolder& folder, const std::string& bytes,
                          const std::string& key, bool encrypt) {
    // Without a zero byte find returns npos, the largest size_t, so the minimum is 63. The resize
    // then cuts or pads to 16: "ab", a zero byte and "cd" leave "ab" and fourteen zero bytes.
    std::string keyBlock = key.substr(0, std::min(key.find('\0'), size_t(63)));
    keyBlock.resize(16, '\0');
    std::string padded = bytes;
    // Rounds up to whole blocks: 20 bytes give 35 / 16 * 16 = 32. A multiple of 16 keeps its
    // length, so a cipher handed in for deciphering is not changed.
    padded.resize((bytes.size() + 15) / 16 * 16, '\0');
    const std::string in = folder / "in";
    const std::string out = folder / "out";
    FILE* file = std::fopen(in.c_str(), "wb");
    std::fwrite(padded.data(), 1, padded.size(), file);
    std::fclose(file);
    // -nopad keeps openssl from adding its own padding, which would lengthen even a full block by
    // another one.
    const std::string command = "openssl enc -aes-128-cbc -nopad " + std::string(encrypt ? "-e" : "-d") +
                                " -K " + hex(keyBlock) + " -iv 00000000000000000000000000000000 -in " + in +
                                " -out " + out;
    // The 14 characters returned on failure are no whole number of blocks, so they cannot equal a
    // cipher and the comparison fails.
    if (std::system(command.c_str()) != 0)
        return "openssl failed";
    std::string result;
    file = std::fopen(out.c_str(), "rb");
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        result.append(buffer, got);
    std::fclose(file);
    return result;
}

// Finds a text of the length whose cipher under the key meets the condition.
template <class Condition>
std::string textWhoseCipher(const std::string& key, size_t length, Condition condition) {
    // The fixed seed finds the same text on each run. A given byte is zero about once in 256
    // tries, far below the limit; an empty return means no text was found, and the caller has to
    // check for it.
    std::mt19937 random(7);
    for (int tries = 0; tries < 100000; ++tries) {
        std::string text(length, 'a');
        for (char& c : text)
            c = static_cast<char>('a' + random() % 26);
        if (condition(LegacyScriptCipher::encrypt(text, key)))
            return text;
    }
    return std::string();
}

TEST(LegacyScriptCipher, EnciphersAsOpensslDoesOnZeroPaddedInput) {
    testsupport::TempFolder folder("cipher");
    const std::string key16 = "0123456789abcdef";
    // Zero bytes in the cipher would trip code that handles it as a C string: one inside would cut
    // it short, and one at the end could be taken for padding.
    const std::string holdsZero = textWhoseCipher(key16, 16, [](const std::string& cipher) {
        return cipher.find('\0') != std::string::npos && cipher.back() != '\0';
    });
    const std::string endsInZero =
        textWhoseCipher(key16, 16, [](const std::string& cipher) { return cipher.back() == '\0'; });
    ASSERT_FALSE(holdsZero.empty());
    ASSERT_FALSE(endsInZero.empty());
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        size_t cipherLength;
    };
    const Case cases[] = {
        {"20 bytes fill 32", "twenty bytes of text", key16, 32},
        {"one block", "exactly16 bytes!", key16, 16},
        {"key shorter than 16", "short key", "abc", 16},
        {"key longer than 16", "long key", "0123456789abcdef-and-more", 16},
        {"key longer than 63", "longer key", std::string(80, 'k'), 16},
        {"key cut at a zero byte", "zero in key", std::string("ab\0cd", 5), 16},
        {"empty key", "no key at all", "", 16},
        {"1500 bytes", std::string(1500, 'x'), key16, 1504},
        {"cipher holds a zero byte", holdsZero, key16, 16},
        {"cipher ends in a zero byte", endsInZero, key16, 16},
        {"empty text", "", key16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cipher = LegacyScriptCipher::encrypt(c.text, c.key);
        EXPECT_EQ(cipher.size(), c.cipherLength);
        // An empty text makes no blocks, so there is nothing to ask openssl for.
        if (!c.text.empty()) {
            EXPECT_EQ(hex(cipher), hex(opensslCipher(folder, c.text, c.key, true)));
        }
        // Deciphering gives the text back, up to the zero padding.
        EXPECT_EQ(LegacyScriptCipher::decrypt(cipher, c.key), c.text);
        // Through the form text, as the second script global sends it.
        EXPECT_EQ(LegacyScriptCipher::decrypt(FormText::decode(FormText::encode(cipher)), c.key), c.text);
    }
    // Deciphering agrees with openssl too, and stops at the first zero byte.
    const std::string foreign = opensslCipher(folder, std::string("abc\0def", 7), key16, true);
    // The padded plain text is "abc", a zero byte, "def" and more zeros; everything from the first
    // zero on is dropped.
    EXPECT_EQ(LegacyScriptCipher::decrypt(foreign, key16), "abc");
}

TEST(LegacyScriptCipher, RandomTextsComeBackThroughTheFormText) {
    std::mt19937 random(61);
    for (int i = 0; i < 500; ++i) {
        std::string text(1 + random() % 200, ' ');
        // Bytes run from 1 to 255, because the deciphered text would end at a zero.
        for (char& c : text)
            c = static_cast<char>(1 + random() % 255);
        // Lengths 0 to 69 take in keys that are padded to 16 bytes, cut to 16, and longer than 63.
        std::string key(random() % 70, ' ');
        for (char& c : key)
            c = static_cast<char>(1 + random() % 255);
        const std::string sent = FormText::encode(LegacyScriptCipher::encrypt(text, key));
        ASSERT_EQ(LegacyScriptCipher::decrypt(FormText::decode(sent), key), text) << i;
    }
}

TEST(FormText, EncodesAndDecodes) {
    struct Case {
        std::string plain;
        std::string encoded;
    };
    const Case encoding[] = {
        {"a b", "a+b"},
        {"=", "%3D"},
        {"~", "%7E"},
        {"A*-._z9", "A*-._z9"},
        {std::string("\0\xff", 2), "%00%FF"},
        {"", ""},
    };
    // These pairs hold in both directions, unlike the second table, whose texts are only decoded.
    for (const Case& c : encoding) {
        EXPECT_EQ(FormText::encode(c.plain), c.encoded) << c.encoded;
        EXPECT_EQ(FormText::decode(c.encoded), c.plain) << c.encoded;
    }
    struct Decoding {
        const char* text;
        const char* decoded;
    };
    // decode() undoes just what encode() writes, so an escape for a character that encode() leaves
    // plain stays as it is. In "%%3D" the first sign has no two hex digits after it and is kept;
    // reading goes on at the second, which gives "=".
    const Decoding decoding[] = {
        {"%41", "%41"},                     // a letter is never encoded: left as written
        {"%20", "%20"},                     // nor is the space
        {"%2a%2D", "%2a%2D"}, {"%3d", "="}, // lower-case digits read too
        {"%", "%"},                         // a lone "%"
        {"%4", "%4"},         {"%zz", "%zz"}, {"a+%2B+b", "a + b"}, {"%%3D", "%="},
    };
    for (const Decoding& c : decoding)
        EXPECT_EQ(FormText::decode(c.text), c.decoded) << c.text;
}

} // namespace
