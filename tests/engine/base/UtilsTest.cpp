/*
 * Checks three small helpers: number parsing that cuts decimals, rounding up to a power of two,
 * and two wall clock readings that must agree with each other and with the system clock.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/Utils.h"

TEST(UtilsTest, AtofKeepsSevenDecimals) {
    EXPECT_EQ(gx::utils::atof(nullptr), 0.0);
    // Decimals after the seventh are dropped, not rounded: rounding would give 3.1415927. An
    // exponent behind the cut digits still counts.
    EXPECT_DOUBLE_EQ(gx::utils::atof("3.14159265358979"), 3.1415926);
    EXPECT_DOUBLE_EQ(gx::utils::atof("-0.123456789"), -0.1234567);
    EXPECT_DOUBLE_EQ(gx::utils::atof("1.0000000000000001e-05"), 1e-05);
    EXPECT_DOUBLE_EQ(gx::utils::atof("12"), 12.0);
    EXPECT_DOUBLE_EQ(gx::utils::atof("  7.5xyz"), 7.5);
    EXPECT_EQ(gx::utils::atof("abc"), 0.0);

    // Only the first 256 characters are read.
    std::string digits(300, '1');
    EXPECT_DOUBLE_EQ(gx::utils::atof(digits.c_str()), std::stod(std::string(256, '1')));

    // 247 zeros, the point and nine digits make 257 characters, one over the limit. The seventh
    // decimal is character 255, so the result is complete.
    std::string early = std::string(247, '0') + ".123456789";
    EXPECT_DOUBLE_EQ(gx::utils::atof(early.c_str()), 0.1234567);
}

TEST(UtilsTest, NextPowerOfTwo) {
    // Zero and negative input give 0. Above 1 << 30 the next power is 2 to the 31st, which as an
    // int reads INT_MIN.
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
    // Taken first, so both later readings must be at least this second.
    struct timeval before;
    gettimeofday(&before, nullptr);
    double seconds = gx::utils::gettime();
    int64_t milliseconds = gx::utils::getTimeInMilliseconds();
    EXPECT_GE(seconds, static_cast<double>(before.tv_sec));
    EXPECT_GE(milliseconds, static_cast<int64_t>(before.tv_sec) * 1000);
    EXPECT_NEAR(seconds * 1000.0, static_cast<double>(milliseconds), 1000.0);
}
