/*
 * Checks two forms of base64 decoding: one writes into a buffer the caller supplies and returns
 * the number of errors, the other allocates the buffer itself. A small helper wraps the first
 * form, so a table of texts can be compared in one loop.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Case {
    const char* text;
    const char* expected;
    int errors;
};

std::string decode(const char* text, int* errors) {
    // The longest case decodes to six bytes; any case added later must fit in here too.
    unsigned char out[256];
    unsigned int length = 0;
    *errors = gx::base64Decode(reinterpret_cast<const unsigned char*>(text),
                               static_cast<unsigned int>(std::strlen(text)), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

TEST(Base64, DecodesRfc4648VectorsAndEdgeCases) {
    const Case cases[] = {
        {"", "", 0},
        {"Zg==", "f", 0},
        {"Zm8=", "fo", 0},
        {"Zm9v", "foo", 0},
        {"Zm9vYg==", "foob", 0},
        {"Zm9vYmE=", "fooba", 0},
        {"Zm9vYmFy", "foobar", 0},
        {"Zm9v\nYmFy\r\n", "foobar", 0}, // line breaks are skipped
        {" Zm 9v Ym Fy ", "foobar", 0},  // and so are spaces
        {"Zm9vY", "foo", 0},             // pending digits without "=" are dropped
        {"Zm9vY=", "foo", 1},            // one digit before "=" is an error
        {"Zm==ignored", "f", 0},         // "=" ends the input
    };
    for (const Case& c : cases) {
        int errors = 0;
        EXPECT_EQ(decode(c.text, &errors), c.expected) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
    }
}

TEST(Base64, AllocatingFormFreesOnError) {
    const char good[] = "aGVsbG8gd29ybGQ=";
    unsigned char* out = nullptr;
    int length = gx::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(good), sizeof good - 1, &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), "hello world");
    // The buffer belongs to the caller and is released with free, not delete.
    std::free(out);

    const char bad[] = "aGVsb=";
    // Starts as a non-null value, so the null checked below must have been written by the failing
    // call.
    out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(gx::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(bad), sizeof bad - 1, &out), 0);
    EXPECT_EQ(out, nullptr);
}

} // namespace
