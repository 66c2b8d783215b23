// The payment provider's stand-in: the order it records, the merchant notification of a paid
// order (off the main thread: a merchant that trickles holds no frame), the return URL of each
// outcome and its result dictionary, and its sheet.

#include "host/stubs/PaymentService.h"

#include "host/app/MainQueue.h"
#include "host/net/TransferThreads.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/RecordingHttpServer.h"
#include "support/TricklingPeer.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using host::PaymentService;

namespace {

class PaymentServiceTest : public ::testing::Test {
protected:
    PaymentService& service = PaymentService::defaultService();
    void SetUp() override { service.reset(); }
    void TearDown() override { service.reset(); }

    // Runs the main queue until the notice under way ended (its return URL then went).
    bool noticeEnded() {
        for (int i = 0; i < 2000 && service.isNotifying(); ++i) {
            host::MainQueue::main().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !service.isNotifying();
    }

    static PaymentService::Result resultOf(const std::string& url) {
        PaymentService::Result result;
        EXPECT_TRUE(PaymentService::defaultService().processOrderWithPaymentResult(
            url, [&](const PaymentService::Result& r) { result = r; }));
        return result;
    }
};

TEST_F(PaymentServiceTest, EachOutcomeComesBackAsAReturnUrlWithItsResult) {
    struct Case {
        PaymentService::Outcome outcome;
        const char* status;
        const char* memo;
    };
    const Case cases[] = {{PaymentService::Outcome::Paid, "9000", ""},
                          {PaymentService::Outcome::Cancelled, "6001", "用户中途取消"},
                          {PaymentService::Outcome::Failed, "4000", "订单支付失败"}};
    for (const Case& c : cases) {
        service.payOrder("out_trade_no=\"A1\"&total_amount=\"6.00\"", "QuorinAliPayScheme1024", {});
        ASSERT_TRUE(service.hasPendingOrder());
        const std::string url = service.finish(c.outcome);
        EXPECT_EQ(url.rfind("QuorinAliPayScheme1024://safepay?", 0), 0u) << url;
        EXPECT_FALSE(service.hasPendingOrder());
        const PaymentService::Result result = resultOf(url);
        EXPECT_EQ(result.at("resultStatus"), c.status);
        EXPECT_EQ(result.at("memo"), c.memo);
    }
    ASSERT_EQ(service.orders().size(), 3u);
    EXPECT_EQ(service.orders()[0].orderString, "out_trade_no=\"A1\"&total_amount=\"6.00\"");
    EXPECT_EQ(service.orders()[0].scheme, "QuorinAliPayScheme1024");
    // Nothing pending: nothing is delivered.
    EXPECT_EQ(service.finish(PaymentService::Outcome::Paid), "");
}

TEST_F(PaymentServiceTest, OnlyItsOwnReturnUrlsCarryAResult) {
    bool called = false;
    for (const char* url : {"QuorinAliPayScheme1://other?resultStatus=9000", "no scheme at all", ""})
        EXPECT_FALSE(service.processOrderWithPaymentResult(url, [&](const PaymentService::Result&) {
            called = true;
        })) << url;
    EXPECT_FALSE(called);
    // A result without a status reads as one without the key.
    EXPECT_EQ(resultOf("x://safepay?memo=a%20b").count("resultStatus"), 0u);
    EXPECT_EQ(resultOf("x://safepay?memo=a%20b").at("memo"), "a b");
}

TEST_F(PaymentServiceTest, APaidOrderIsReportedToItsNotifyAddressFirst) {
    testsupport::RecordingHttpServer merchant("ok");
    const std::string notify = merchant.url("/Pay/alipayNotify");
    const std::string order = "app_id=1&notify_url=" + notify + "&out_trade_no=SDK%2042&sign=abc";
    EXPECT_EQ(PaymentService::orderFields(order).at("out_trade_no"), "SDK 42");

    service.payOrder(order, "QuorinAliPayScheme7", {});
    service.finish(PaymentService::Outcome::Cancelled);
    EXPECT_TRUE(merchant.requests().empty()) << "a cancelled order is not reported";

    service.payOrder(order, "QuorinAliPayScheme7", {});
    service.finish(PaymentService::Outcome::Paid);
    ASSERT_TRUE(noticeEnded());
    const auto requests = merchant.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /Pay/alipayNotify HTTP/1.1");
    EXPECT_EQ(requests[0].body, "out_trade_no=SDK%2042&trade_status=TRADE_SUCCESS");

    // Only web addresses are called.
    service.payOrder("notify_url=file:///etc/passwd&out_trade_no=1", "QuorinAliPayScheme7", {});
    service.finish(PaymentService::Outcome::Paid);
    EXPECT_FALSE(service.isNotifying());
    EXPECT_EQ(service.notifications().size(), 1u);
}

// The notice to a merchant that sends a byte every two seconds (no silence limit ends it)
// leaves the main thread to its frames; a soft restart cancels it, and the return URL follows.
TEST_F(PaymentServiceTest, ANoticeToATricklingMerchantLeavesTheFramesRunning) {
    testsupport::TricklingPeer merchant;
    service.payOrder("notify_url=" + merchant.url("/slow") + "&out_trade_no=7", "QuorinAliPayScheme7", {});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(service.finish(PaymentService::Outcome::Paid).rfind("QuorinAliPayScheme7://safepay?", 0), 0u);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_TRUE(service.isNotifying());
    for (int i = 0; i < 2000 && merchant.slowRequests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(merchant.slowRequests(), 1);

    host::TransferThreads::shared().cancelAll();
    EXPECT_TRUE(noticeEnded());
    for (int i = 0; i < 2000 && merchant.slowOpen() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(merchant.slowOpen(), 0);
}

TEST_F(PaymentServiceTest, ItsSheetOffersTheThreeOutcomesAndGoesWithTheResult) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    auto game = std::make_shared<host::Window>(host::Rect(0, 0, 375, 667));
    game->setBackgroundColor(host::Color::rgb(40, 90, 60));
    game->makeKeyAndVisible();
    const std::size_t before = driver.kit().windows().size();

    service.payOrder("out_trade_no=1", "QuorinAliPayScheme7", {});
    driver.advance(0.5);
    EXPECT_EQ(driver.kit().windows().size(), before + 1);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/payment-provider-sheet", {8, 40}));

    host::View* cancel = driver.findByText("取消支付");
    ASSERT_NE(cancel, nullptr);
    driver.tap(*cancel);
    driver.advance(0.5);
    EXPECT_FALSE(service.hasPendingOrder());
    EXPECT_EQ(driver.kit().windows().size(), before);
}

} // namespace
