/*
 * Compares the hexadecimal text from getDataMD5Hash with known digests, for inputs from one byte
 * to a million, and checks the result for empty data.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Data.h"
#include "io/MD5Digest.h"

namespace {
// The length comes from the string and not from a terminator, so the input that begins with a zero
// byte arrives as two bytes.
gx::Data dataOf(const std::string& text) {
    gx::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    return data;
}
} // namespace

TEST(MD5DigestTest, DataMD5HashRfc1321Suite) {
    const struct {
        std::string input;
        const char* digest;
    } suite[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
        {std::string("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
    };
    for (const auto& c : suite) {
        // A failure prints the input's size, since one input is a million characters long.
        EXPECT_EQ(gx::utils::getDataMD5Hash(dataOf(c.input)), c.digest) << c.input.size();
    }
    // Empty data has no digest, not the digest of nothing.
    EXPECT_EQ(gx::utils::getDataMD5Hash(gx::Data()), "");
}
