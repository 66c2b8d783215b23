// The money decimal: exact readings, the two operations, rounding down and the plain text.

#include <gtest/gtest.h>

#include "sdk/kits/DecimalNumber.h"

using sdk::DecimalNumber;

namespace {

std::string textOf(const std::optional<DecimalNumber>& number) {
    return number ? number->text() : "(none)";
}

} // namespace

TEST(DecimalNumberTest, ReadsOnlyWholeDecimalTexts) {
    // Accepted texts come back normalised: trailing zeros, a plus sign and a bare point go, and
    // ".5" gains its leading zero. The last entry has 19 digits, one more than the type holds.
    const std::pair<const char*, const char*> cases[] = {
        {"100", "100"},    {"12.50", "12.5"}, {"0.010", "0.01"}, {".5", "0.5"},
        {"5.", "5"},       {"-4.20", "-4.2"}, {"+3", "3"},       {"000", "0"},
        {"abc", "(none)"}, {"", "(none)"},    {".", "(none)"},   {"1.2.3", "(none)"},
        {"1e3", "(none)"}, {" 1", "(none)"},  {"-", "(none)"},   {"1234567890123456789", "(none)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(textOf(DecimalNumber::parse(text)), expected) << text;
}

TEST(DecimalNumberTest, ArithmeticRoundsDownToCentsAndCoinsRoundUp) {
    // Dereferences without a check, so each literal given to it must parse.
    auto d = [](const char* text) { return *DecimalNumber::parse(text); };
    struct Case {
        const char* left;
        const char* right;
        char operation;
        const char* result;
        int64_t coins;
    };
    // For 9.99 times 0.95 the raw product 9.4905 is cut to 9.49, and ten times that, 94.9, goes up
    // to 95 coins.
    const Case cases[] = {
        {"100", "0.900000", '*', "90", 900},  {"9.99", "0.950000", '*', "9.49", 95},
        {"6", "0.950000", '*', "5.7", 57},    {"0.10", "1.000000", '*', "0.1", 1},
        {"0.30", "1.000000", '*', "0.3", 3},  {"0.01", "0.900000", '*', "0", 0},
        {"0.13", "0.950000", '*', "0.12", 2}, {"6", "10", '-', "-4", -40},
        {"100", "0.005", '-', "99.99", 1000}, {"0.1", "0.3", '-', "-0.2", -2},
    };
    for (const Case& c : cases) {
        const std::optional<DecimalNumber> raw =
            c.operation == '*' ? d(c.left).times(d(c.right)) : d(c.left).minus(d(c.right));
        ASSERT_TRUE(raw) << c.left << c.operation << c.right;
        const DecimalNumber result = raw->roundedDown(2);
        EXPECT_EQ(result.text(), c.result) << c.left << c.operation << c.right;
        // Coins are counted from the rounded amount, not the raw one: 0.01 times 0.9 is 0.009, cut
        // to 0 and so 0 coins, where the raw value would give 1.
        EXPECT_EQ(result.ceilingOfTenfold(), c.coins) << c.left << c.operation << c.right;
    }
    // Beyond 18 digits there is no number rather than a wrong one.
    EXPECT_FALSE(d("999999999999999999").times(d("10")));
    // Ten times eighteen nines is close to 10^19, above the int64_t maximum of about 9.22 * 10^18,
    // so the result stops at the limit.
    EXPECT_EQ(d("999999999999999999").ceilingOfTenfold(), INT64_MAX);
    EXPECT_EQ(d("-999999999999999999").ceilingOfTenfold(), INT64_MIN);
}
