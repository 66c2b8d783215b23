#include <gtest/gtest.h>

#include <sys/time.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/Data.h"
#include "base/Utils.h"

namespace {
gx::Data dataOf(const std::string& text) {
    gx::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    return data;
}
} // namespace

TEST(UtilsTest, DataMD5HashRfc1321Suite) {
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
        EXPECT_EQ(gx::utils::getDataMD5Hash(dataOf(c.input)), c.digest) << c.input.size();
    }
    // Empty data has no digest, not the digest of nothing.
    EXPECT_EQ(gx::utils::getDataMD5Hash(gx::Data()), "");
}

TEST(UtilsTest, AtofKeepsSevenDecimals) {
    EXPECT_EQ(gx::utils::atof(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(gx::utils::atof("3.14159265358979"), 3.1415926);
    EXPECT_DOUBLE_EQ(gx::utils::atof("-0.123456789"), -0.1234567);
    EXPECT_DOUBLE_EQ(gx::utils::atof("1.0000000000000001e-05"), 1e-05);
    EXPECT_DOUBLE_EQ(gx::utils::atof("12"), 12.0);
    EXPECT_DOUBLE_EQ(gx::utils::atof("  7.5xyz"), 7.5);
    EXPECT_EQ(gx::utils::atof("abc"), 0.0);

    // Only the first 256 characters are read.
    std::string digits(300, '1');
    EXPECT_DOUBLE_EQ(gx::utils::atof(digits.c_str()), std::stod(std::string(256, '1')));

    std::string early = std::string(247, '0') + ".123456789";
    EXPECT_DOUBLE_EQ(gx::utils::atof(early.c_str()), 0.1234567);
}

TEST(UtilsTest, NextPowerOfTwo) {
    const int table[][2] = {{0, 0},
                            {1, 1},
                            {2, 2},
                            {3, 4},
                            {5, 8},
                            {1024, 1024},
                            {1025, 2048},
                            {-1, 0},
                            {-100, 0},
                            {INT_MIN, 0},
                            {1 << 30, 1 << 30},
                            {(1 << 30) + 1, INT_MIN}};
    for (const auto& row : table) {
        EXPECT_EQ(gx::gxNextPOT(row[0]), row[1]) << row[0];
    }
}

TEST(UtilsTest, WallClockReadingsAgree) {
    struct timeval before;
    gettimeofday(&before, nullptr);
    double seconds = gx::utils::gettime();
    int64_t milliseconds = gx::utils::getTimeInMilliseconds();
    EXPECT_GE(seconds, static_cast<double>(before.tv_sec));
    EXPECT_GE(milliseconds, static_cast<int64_t>(before.tv_sec) * 1000);
    EXPECT_NEAR(seconds * 1000.0, static_cast<double>(milliseconds), 1000.0);
}
