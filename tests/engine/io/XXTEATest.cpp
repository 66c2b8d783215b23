/*
 * Checks gx::xxtea_decrypt against ciphertext produced by a separate Python encoder. The tests
 * encipher known plaintext through ziptest::pythonEncipher, pass the result to the local decrypt
 * helper and compare plain strings, with "<null>" marking a refusal. Random input comes from
 * generators seeded with constants, so a failing case can be reproduced. The single-word test
 * needs no encoder, as it feeds short raw strings straight to the decoder.
 */
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/ZipTestSupport.h"
#include "io/XXTEA.h"

namespace {

// Deciphers with our function; "<null>" stands for a refused input.
std::string decrypt(const std::string& cipher, const std::string& key, uint32_t* length = nullptr) {
    // Starts at a value that is neither 0 nor a length used here, so the check for 0 after a
    // refusal proves that the function wrote it.
    uint32_t outLength = 12345;
    unsigned char* plain = gx::xxtea_decrypt(
        reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<uint32_t>(cipher.size()),
        reinterpret_cast<const unsigned char*>(key.data()), static_cast<uint32_t>(key.size()), &outLength);
    if (length != nullptr) {
        *length = outLength;
    }
    if (plain == nullptr) {
        EXPECT_EQ(outLength, 0u);
        return "<null>";
    }
    EXPECT_EQ(plain[outLength], 0) << "a zero byte follows the plain bytes";
    // Built with an explicit length because random plaintext may hold zero bytes. The buffer
    // belongs to the caller and is released with free once copied.
    std::string result(reinterpret_cast<const char*>(plain), outLength);
    std::free(plain);
    return result;
}

std::string randomBytes(std::mt19937& rng, size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng() & 0xff);
    }
    return bytes;
}

} // namespace

TEST(XXTEATest, AgreesWithAnIndependentEncoderOnRandomData) {
    std::mt19937 rng(20240611);
    std::vector<std::pair<std::string, std::string>> cases;
    // Short lengths around the word boundaries, then longer ones; keys short, exact and long.
    const size_t dataLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 64, 255, 1000, 4099};
    const size_t keyLengths[] = {0, 1, 5, 15, 16, 17, 150};
    for (size_t dataLength : dataLengths) {
        for (size_t keyLength : keyLengths) {
            cases.emplace_back(randomBytes(rng, keyLength), randomBytes(rng, dataLength));
        }
    }
    // All 16 x 7 = 112 pairs go through one interpreter run. Results come back in input order, so
    // index i matches cipher to case.
    const std::vector<std::string> ciphers = ziptest::pythonEncipher(cases);
    ASSERT_EQ(ciphers.size(), cases.size()) << "python3 and tests/data/res/xxtea_encrypt.py are needed";
    for (size_t i = 0; i < cases.size(); ++i) {
        uint32_t length = 0;
        EXPECT_EQ(decrypt(ciphers[i], cases[i].first, &length), cases[i].second)
            << "data " << cases[i].second.size() << " bytes, key " << cases[i].first.size() << " bytes";
        EXPECT_EQ(length, cases[i].second.size());
    }
}

TEST(XXTEATest, KeyIsCutOrZeroPaddedToSixteenBytes) {
    const std::string plain = "resource list text\n";
    const std::string fiveBytes = "k3y!x";
    // 5 key bytes plus 11 zeros make 16, so the short and the padded key must decipher the same
    // text.
    const std::string padded = fiveBytes + std::string(11, '\0');
    const std::string cipher = ziptest::pythonEncipher(padded, plain);
    ASSERT_FALSE(cipher.empty());
    EXPECT_EQ(decrypt(cipher, fiveBytes), plain);
    EXPECT_EQ(decrypt(cipher, padded), plain);

    std::string longKey(150, 'q');
    longKey.replace(0, 16, "0123456789abcdef");
    const std::string cipher16 = ziptest::pythonEncipher(longKey.substr(0, 16), plain);
    EXPECT_EQ(decrypt(cipher16, longKey), plain);
    EXPECT_EQ(decrypt(cipher16, longKey.substr(0, 16)), plain);
}

TEST(XXTEATest, ThreeBytesComeBackFromTwoWords) {
    const std::string cipher = ziptest::pythonEncipher("key", "abc");
    // "abc" fills less than one 4-byte word, yet the cipher takes two. The length returned must
    // therefore be 3, not a multiple of four.
    ASSERT_EQ(cipher.size(), 8u);
    uint32_t length = 0;
    EXPECT_EQ(decrypt(cipher, "key", &length), "abc");
    EXPECT_EQ(length, 3u);
}

TEST(XXTEATest, WrongKeyOrDamagedDataIsRefused) {
    std::mt19937 rng(7);
    const std::string key = randomBytes(rng, 16);
    const std::string plain = randomBytes(rng, 300);
    const std::string cipher = ziptest::pythonEncipher(key, plain);
    ASSERT_EQ(decrypt(cipher, key), plain);

    // One flipped bit in byte 0, 7 or 15 touches the first, second or last 4-byte word of the key.
    for (size_t i : {0u, 7u, 15u}) {
        std::string wrongKey = key;
        wrongKey[i] = static_cast<char>(wrongKey[i] ^ 0x01);
        EXPECT_EQ(decrypt(cipher, wrongKey), "<null>") << "key byte " << i;
    }
    std::string damaged = cipher;
    damaged[damaged.size() - 1] = static_cast<char>(damaged.back() ^ 0x80);
    EXPECT_EQ(decrypt(damaged, key), "<null>");
    // Dropping four bytes leaves a whole number of words, so the refusal cannot rest on an uneven
    // size alone.
    EXPECT_EQ(decrypt(cipher.substr(0, cipher.size() - 4), key), "<null>") << "a word short";
}

TEST(XXTEATest, SingleWordDataIsAlwaysRefused) {
    for (const std::string data : {"a", "ab", "abc", "abcd"}) {
        EXPECT_EQ(decrypt(data, "key"), "<null>") << data;
    }
    EXPECT_EQ(decrypt(std::string(4, '\0'), ""), "<null>");
}
