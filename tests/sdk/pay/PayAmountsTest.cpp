// The pay centre's amount arithmetic against Python's decimal.

#include <gtest/gtest.h>

#include "sdk/pay/PyxNewPayVC.h"

#include "TestPaths.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using sdk::PyxNewPayVC;

TEST(PayAmountsTest, CalculateMoneySubtractsOrMultipliesExactly) {
    struct Case {
        const char* money;
        const char* money1;
        const char* way;
        const char* result;
    };
    // Results have at most two decimals and no trailing zeros: 9.99 x 0.95 is 9.4905 and gives
    // 9.49, 6 x 0.95 is 5.70 and gives 5.7. A difference may be negative. An unknown operator, a
    // non-number or an empty operand gives no value.
    const Case cases[] = {
        {"100", "0.900000", "*", "90"}, {"9.99", "0.950000", "*", "9.49"}, {"6", "0.950000", "*", "5.7"},
        {"6", "10", "-", "-4"},         {"100.00", "20", "-", "80"},       {"0.3", "0.1", "-", "0.2"},
        {"100", "0.9", "/", nullptr},   {"abc", "1", "*", nullptr},        {"1", "", "-", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> result = PyxNewPayVC::calculateMoney(c.money, c.money1, c.way);
        EXPECT_EQ(result, c.result ? std::optional<std::string>(c.result) : std::nullopt)
            << c.money << c.way << c.money1;
    }
    // Binary floats gave 0.10 and 0.30 a coin too many.
    EXPECT_EQ(PyxNewPayVC::coinsText("0.1"), "1平台币");
    EXPECT_EQ(PyxNewPayVC::coinsText("0.3"), "3平台币");
    // Ten coins go to one unit of money, so 5.7 becomes 57.
    EXPECT_EQ(PyxNewPayVC::coinsText("5.7"), "57平台币");
}

TEST(PayAmountsTest, EveryAmountUnderTheDiscountsGivesPythonsCoins) {
    testsupport::TempFolder folder("vostel-coins");
    const std::string out = folder.path() + "/coins";
    const char* discounts[] = {"1.000000", "0.950000", "0.900000"};
    const std::string command = "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/sdk/pay/coins_ref.py 1.000000 "
                                "0.950000 0.900000 > " +
                                out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    int mismatches = 0;
    // The reference is read as one stream of pairs, 100000 per discount, so the discounts must
    // stand here in the same order as on the script's command line.
    for (const char* discount : discounts)
        for (int hundredths = 1; hundredths <= 100000; ++hundredths) {
            std::string expectedPay, expectedCoins;
            // Ends the test if the reference runs short.
            ASSERT_TRUE(in >> expectedPay >> expectedCoins);
            char amount[32];
            // Whole and remaining hundredths are formatted apart, without floating point: 5
            // becomes "0.05" and 1234 becomes "12.34".
            std::snprintf(amount, sizeof amount, "%d.%02d", hundredths / 100, hundredths % 100);
            const std::string pay = PyxNewPayVC::calculateMoney(amount, discount, "*").value_or("(none)");
            const std::string coins = PyxNewPayVC::coinsText(pay);
            if (pay != expectedPay || coins != expectedCoins + "平台币") {
                // Only the first five mismatches are printed; the total is checked at the end.
                if (++mismatches <= 5)
                    ADD_FAILURE() << amount << " x " << discount << ": " << pay << " / " << coins
                                  << ", expected " << expectedPay << " / " << expectedCoins;
            }
        }
    EXPECT_EQ(mismatches, 0);
}
