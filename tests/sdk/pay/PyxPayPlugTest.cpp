// The bridge to the payment provider's app: the order it hands over, the results it turns
// into status texts and errors, and that each payment's result reaches its page once.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/AlipayInfo.h"
#include "sdk/core/ShareVale.h"
#include "sdk/pay/PyxPayPlug.h"

#include "host/stubs/PaymentService.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using sdk::PyxPayPlug;

namespace {

// Copies of the callback's arguments, which arrive as references and may be gone once the callback
// returns.
struct Report {
    unsigned payWay;
    std::string status;
    std::optional<sdk::PayError> error;
};

// The bridge and the provider are shared objects that outlive a test, so SetUp and TearDown bring
// both back to a known state. A test starts a payment with doPay, feeds a result in through
// setAlipayResultDic and reads what the recorder received.
class PyxPayPlugTest : public ::testing::Test {
protected:
    PyxPayPlug& plug = PyxPayPlug::sharedInstance();
    host::PaymentService& provider = host::PaymentService::defaultService();
    std::vector<Report> reports;

    void SetUp() override {
        sdktest::sandbox();
        sdk::ShareVale::sharedInstance().setGameID(std::string("1024"));
        provider.reset();
        // Way 0 is the one that hands an order to the provider's app; a test may have left
        // another.
        plug.payWay = 0;
        auto info = std::make_shared<sdk::AlipayInfo>();
        info->signStr = "out_trade_no=\"SDK1\"&sign=\"x\"";
        plug.alipayInfo = info;
    }
    // The recorder refers to this fixture. If it stayed in the shared bridge, a result in a later
    // test would call into a destroyed object, so it is used up here while reports still exists.
    void TearDown() override {
        plug.setAlipayResultDic({}); // delivers and drops a callback the test left waiting
        provider.reset();
    }

    PyxPayPlug::Callback recorder() {
        return [this](unsigned way, const std::string& status, const std::optional<sdk::PayError>& error) {
            reports.push_back(Report{way, status, error});
        };
    }
};

// The signed text must arrive unchanged, quotes included, and the return scheme ends in the game
// ID, here 1024, so that the provider can come back to this game.
TEST_F(PyxPayPlugTest, HandsTheSignedOrderToTheProviderWithTheGameReturnScheme) {
    plug.doPay(recorder());
    ASSERT_EQ(provider.orders().size(), 1u);
    EXPECT_EQ(provider.orders()[0].orderString, "out_trade_no=\"SDK1\"&sign=\"x\"");
    EXPECT_EQ(provider.orders()[0].scheme, "QuorinAliPayScheme1024");
    EXPECT_TRUE(reports.empty());

    // Another way keeps the callback and starts nothing.
    plug.payWay = 1;
    plug.doPay(recorder());
    EXPECT_EQ(provider.orders().size(), 1u);
    EXPECT_TRUE(plug.isPaying());
}

// 9000 is the only success here and carries no error; 6001 is the user's cancel; the other results
// are failures. The code is the result status as a number, or 0 where the status is missing. The
// memo becomes ErrorInfo, and without a memo the key is absent rather than empty.
TEST_F(PyxPayPlugTest, ResultsBecomeStatusTextsAndErrors) {
    struct Case {
        PyxPayPlug::Result result;
        const char* status;
        bool hasError;
        const char* domain;
        long code;
        std::optional<std::string> info;
    };
    const Case cases[] = {
        {{{"resultStatus", "9000"}, {"memo", ""}}, "充值成功", false, "", 0, std::nullopt},
        {{{"resultStatus", "6001"}, {"memo", "用户中途取消"}},
         "取消充值",
         true,
         "支付失败,用户取消支付",
         6001,
         std::string("用户中途取消")},
        {{{"resultStatus", "4000"}, {"memo", "订单支付失败"}},
         "充值失败",
         true,
         "支付失败",
         4000,
         std::string("订单支付失败")},
        {{{"resultStatus", "4000"}}, "充值失败", true, "支付失败", 4000, std::nullopt},
        {{{"memo", "?"}}, "充值失败", true, "支付失败", 0, std::string("?")},
    };
    for (const Case& c : cases) {
        reports.clear();
        // A report uses up the callback, so each case has to start its own payment.
        plug.doPay(recorder());
        plug.setAlipayResultDic(c.result);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].payWay, 0u);
        EXPECT_EQ(reports[0].status, c.status);
        ASSERT_EQ(reports[0].error.has_value(), c.hasError) << c.status;
        EXPECT_EQ(plug.alipayResultDic(), c.result);
        if (!c.hasError)
            continue;
        EXPECT_EQ(reports[0].error->domain, c.domain);
        EXPECT_EQ(reports[0].error->code, c.code);
        if (c.info)
            EXPECT_EQ(reports[0].error->userInfo.at("ErrorInfo"), *c.info);
        else
            EXPECT_EQ(reports[0].error->userInfo.count("ErrorInfo"), 0u);
    }
}

// The result travels the whole way: the provider ends the order with a return URL, reads that URL
// back into a dictionary, and the bridge reports it. That report ends the payment, so isPaying
// turns false and later results find no callback.
TEST_F(PyxPayPlugTest, APaymentIsReportedOnceAndAStrayResultChangesNothing) {
    plug.doPay(recorder());
    const std::string url = provider.finish(host::PaymentService::Outcome::Cancelled);
    provider.processOrderWithPaymentResult(url, [&](const auto& dic) { plug.setAlipayResultDic(dic); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, "取消充值");
    EXPECT_FALSE(plug.isPaying());

    // The same return URL again, and a result with no payment in progress: stored, not reported.
    provider.processOrderWithPaymentResult(url, [&](const auto& dic) { plug.setAlipayResultDic(dic); });
    plug.setAlipayResultDic({{"resultStatus", "9000"}});
    // Still the one report from the cancelled payment, although two more results came in, the last
    // of them a success.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(plug.alipayResultDic().at("resultStatus"), "9000");
}

} // namespace
