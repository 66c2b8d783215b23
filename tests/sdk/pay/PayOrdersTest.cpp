// The pay centre's orders against the fake account server: the request of each method, the
// balance methods, the web methods with their pay page and the result poll on the virtual
// clock, the app method through the payment provider's stand-in, and one result per order.

#include "sdk/pay/PayFixture.h"

#include "sdk/core/PyxBaseResponse.h"
#include "sdk/pay/PayLayouts.h"
#include "sdk/pay/PyxPayNoticeView.h"
#include "sdk/pay/PyxPayPlug.h"
#include "sdk/pay/PyxWebPayVC.h"

#include "host/app/UrlOpener.h"
#include "host/stubs/PaymentService.h"
#include "host/ui/Button.h"
#include "host/ui/NavigationItem.h"
#include "host/ui/WebView.h"
#include "support/GoldenImage.h"

#include <algorithm>
#include <map>

using sdk::JsonValue;
using sdk::PyxNewPayVC;

namespace {

// The fixture drives a real pay page through its buttons while a fake server answers and a virtual
// clock decides when timers fire. A test sets the offer with offerOnly, opens a page, orders with
// pay, and then plays the player's part on the web page or hands over the provider's result with
// deliver. What went out is read from the server's log. What the game hears lands in successes as
// message and amount, and in failures as message, code and amount. Both lists keep growing within
// a test, so they are cleared before each new order that is checked.
class PayOrdersTest : public PayFixture {
protected:
    void SetUp() override {
        // The provider is one shared instance, so an order left behind would still be there for
        // the next test. It is therefore reset both before and after each test.
        PayFixture::SetUp();
        host::PaymentService::defaultService().reset();
        host::PaymentService::defaultService().notifyCaFile = sdktest::certificates().caFile;
    }
    void TearDown() override {
        // The base fixture goes down first and the provider is emptied last, so nothing the
        // closing pages do can leave an order in it.
        PayFixture::TearDown();
        host::PaymentService::defaultService().reset();
    }

    // Offers a single method, so the opened page has just that one to pay with. The entries of
    // `extra` are set last and replace the defaults: passing ttb "10" overrides the "1234" below.
    // The assertion at the end stops only this helper, not the test that called it.
    void offerOnly(int code, const JsonValue& extra = JsonValue(JsonValue::Object())) {
        JsonValue order{JsonValue::Object()};
        order.set("name", kPayer);
        order.set("methods", JsonValue::Array{JsonValue(code)});
        order.set("ttb", "1234");
        order.set("discount", "0.95");
        for (const auto& [key, value] : extra.object())
            order.set(key, value);
        ASSERT_TRUE(server.control("pay", order));
    }

    // Presses pay and waits for the order request of `path` and its reply.
    JsonValue pay(PyxNewPayVC& page, const std::string& path) {
        // The log is measured before the tap, so an earlier request of the same path is not taken
        // for this order's.
        const std::size_t before = server.log().size();
        driver->tap(*page.payBtn());
        JsonValue sent = settle(path, before);
        // The page gets half a virtual second to act on the reply, be it opening a web page,
        // showing the panel or closing.
        driver->advance(0.5);
        return sent;
    }

    // Moves the virtual clock, then lets the requests that fell due answer.
    void step(double seconds) {
        driver->advance(seconds);
        EXPECT_TRUE(sdktest::settleTransfers());
    }

    // Collects the result polls from the whole log, oldest first. A test that runs several orders
    // must subtract the count it had before, as earlier polls may still be in there.
    std::vector<JsonValue> polls() const {
        std::vector<JsonValue> found;
        for (const JsonValue& entry : server.log())
            if (entry["path"].text() == PyxNewPayVC::kResultPath)
                found.push_back(entry["request"]);
        return found;
    }

    // Looks only at the top of the navigation stack. The answer is null when something other than
    // a web pay page is on top, or when the page has no navigation controller.
    std::shared_ptr<sdk::PyxWebPayVC> webPage(PyxNewPayVC& page) {
        host::NavigationController* nav = page.navigationController();
        return nav ? std::dynamic_pointer_cast<sdk::PyxWebPayVC>(nav->viewControllers().back()) : nullptr;
    }

    // Waits until loading has ended and the title matches; the title alone could be read while a
    // load is still running. Every look moves the virtual clock by 0.02 seconds, so timers keep
    // running during the wait.
    bool showsTitle(sdk::PyxWebPayVC& web, const std::string& title) {
        return sdktest::runUntil([&] {
            driver->advance(0.02);
            return !web.webView().isLoading() && web.webView().pageTitle() == title;
        });
    }

    // The panel's back-to-game button; waits for a last poll when one goes out.
    void backToGame(PyxNewPayVC& page) {
        const std::size_t before = server.log().size();
        // Read before the tap, because the tap ends the panel. Only a pending panel asks the
        // server once more; with a settled one, waiting for a poll would be waiting for a request
        // that never comes.
        const bool waiting = panelText(page) == PyxNewPayVC::kPending;
        driver->tap(*driver->findByIdentifier("doCancel"));
        if (waiting)
            settle(PyxNewPayVC::kResultPath, before);
        driver->advance(1.0);
    }

    // The provider's return URL handed to its result processing, as the facade does.
    static void deliver(const std::string& url) {
        host::PaymentService::defaultService().processOrderWithPaymentResult(
            url, [](const host::PaymentService::Result& result) {
                sdk::PyxPayPlug::sharedInstance().setAlipayResultDic(result);
            });
    }

    // A missing panel gives a marker text instead of a null access, so the comparison fails with a
    // readable message.
    std::string panelText(PyxNewPayVC& page) {
        sdk::PyxPayNoticeView* panel = page.noticeView();
        return panel ? panel->statusL()->text() : std::string("<no panel>");
    }
};

// Runs one order per listed method and compares the request it sends, then checks a page without
// any method.
TEST_F(PayOrdersTest, EachMethodSendsItsOrderWithItsArguments) {
    // `keys` are compared by their text form, so a number and a string that read the same both
    // match. The names in `absent` must not be in the request at all, not even empty.
    struct Case {
        int listed;
        const char* path;
        std::map<std::string, std::string> keys;
        std::vector<std::string> absent;
    };
    // An order of 6 at 0.95: 5.7 to pay, 57 coins of 60.
    const Case cases[] = {
        {1, "H5pay/pay", {{"z", "wx"}, {"p", "6"}, {"b", "5.7"}, {"xx", "0.95"}, {"d", "role-1"}}, {"cid"}},
        {2, "H5pay/pay", {{"z", "zfb"}, {"p", "6"}, {"b", "5.7"}, {"xx", "0.95"}, {"e", "zone-2"}}, {}},
        {3,
         "Ttbpaynew/ttbnew",
         {{"z", "ptb"}, {"p", "60"}, {"b", "57"}, {"xx", "0.95"}, {"x", "role-1"}},
         {}},
        {4, "Ttbpaynew/djqpay", {{"z", "djq"}, {"p", "6"}, {"b", "6"}, {"x", "role-1"}}, {"xx"}},
        {5, "Alipayapp/apppayios", {{"z", "zfb"}, {"p", "6"}, {"b", "5.7"}, {"xx", "0.95"}}, {}},
        {31, "Alipayappother/apppayios", {{"z", "zfb"}, {"b", "5.7"}}, {}},
        {6, "wxh5/h5pay", {{"z", "wx"}, {"p", "6"}, {"b", "5.7"}, {"xx", "0.95"}}, {}},
        {32, "Wxh5other/h5pay", {{"z", "wx"}, {"b", "5.7"}}, {}},
        {10, "Ttbpaynew/starcoinpay", {{"z", "xb"}, {"p", "6"}, {"b", "6"}, {"y", "cp-9"}}, {"xx"}},
    };
    // Each row gets its own offer and its own page, so no choice carries over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        offerOnly(c.listed);
        auto page = open("6");
        ASSERT_TRUE(page);
        const JsonValue sent = pay(*page, c.path);
        for (const auto& [key, value] : c.keys)
            EXPECT_EQ(sent[key].textForm(), value) << key;
        for (const std::string& key : c.absent)
            EXPECT_FALSE(sent[key].isPresent()) << key;
        // The order-creating routes carry a fresh order number.
        if (std::string(c.path).find("Ttbpaynew") == std::string::npos) {
            // On the Ttbpaynew rows 3 and 4, "x" is expected to hold the role instead, which is
            // why the path decides whether this check runs.
            EXPECT_FALSE(sent["x"].textForm().empty());
        }
        // A web pay page on top goes first, as the player's back press takes it.
        if (auto web = webPage(*page))
            page->navigationController()->pop(false);
        closePage();
        // Rows 5 and 31 go through the payment provider, and nobody finishes their orders here.
        // Dropping them lets the next row start with none pending.
        host::PaymentService::defaultService().reset();
    }

    // Nothing selected: the button sends nothing.
    ASSERT_TRUE(
        server.control("pay", JsonValue(JsonValue::Object{{"name", JsonValue(kPayer)},
                                                          {"methods", JsonValue(JsonValue::Array{})}})));
    auto page = open("6");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->payStyle(), 0u);
    const std::size_t before = server.log().size();
    // Called directly instead of through a tap, so the check is on the method itself and does not
    // depend on the state of the button.
    page->doPay();
    // A request sent late would still count, since the log is compared only after a virtual second
    // and the end of all transfers.
    step(1.0);
    EXPECT_EQ(server.log().size(), before);
}

// Three closings of a balance page: paid, refused and untouched. Each must give the game exactly
// one report.
TEST_F(PayOrdersTest, BalanceMethodsReportOnceAndAKeptRefusalOnClosing) {
    offerOnly(3);
    auto page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "Ttbpaynew/ttbnew");
    EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"支付成功", "6"}}));
    // The page closed itself on success; nothing above asked it to.
    EXPECT_FALSE(PyxNewPayVC::current());
    EXPECT_TRUE(failures.empty());

    // The server settles from the balance: 10 coins do not cover 60.
    successes.clear();
    // With settling on, the server checks the balance it was given, and the "10" here replaces the
    // default of "1234".
    offerOnly(3, JsonValue(JsonValue::Object{{"settle", JsonValue(true)}, {"ttb", JsonValue("10")}}));
    page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "Ttbpaynew/ttbnew");
    EXPECT_TRUE(toasted("余额不足"));
    // A refusal is not final. The button works again, the page stays, and nothing is reported yet,
    // because the player may still try once more and succeed.
    EXPECT_TRUE(page->payBtn()->isEnabled());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(successes.empty());
    EXPECT_EQ(PyxNewPayVC::current(), page);
    closePage();
    // Closing reports the refusal the page kept, with code "-2", and not a plain cancel. The
    // untouched page further down shows the difference: it reports code "1".
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"余额不足", "-2", "6"}}));

    // An untouched page reports the cancel.
    failures.clear();
    ASSERT_TRUE(open("6"));
    closePage();
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"取消充值", "1", "6"}}));
    EXPECT_TRUE(successes.empty());
}

// Closes the page between the order and its answer. The report must wait for the answer, since a
// cancel sent at closing would contradict a payment that then goes through.
TEST_F(PayOrdersTest, ABalanceOrderStillOnItsWayWhenThePageClosesReportsItsAnswer) {
    const struct {
        JsonValue settings;
        std::vector<std::vector<std::string>> successes;
        std::vector<std::vector<std::string>> failures;
    } cases[] = {
        {JsonValue(JsonValue::Object{}), {{"支付成功", "6"}}, {}},
        {JsonValue(JsonValue::Object{{"settle", JsonValue(true)}, {"ttb", JsonValue("10")}}),
         {},
         {{"余额不足", "-2", "6"}}},
    };
    // Both answers are tried on the same path: one where the order is paid and one where the
    // balance falls short.
    for (const auto& c : cases) {
        successes.clear();
        failures.clear();
        offerOnly(3, c.settings);
        auto page = open("6");
        ASSERT_TRUE(page);
        // The reply is held back for a second, which leaves room to close the page before it
        // arrives.
        script("Ttbpaynew/ttbnew", JsonValue(JsonValue::Object{{"delay", JsonValue(1.0)}}));
        const std::size_t before = server.log().size();
        // Tapped by hand, because pay() would wait for the reply and the page would no longer be
        // closing ahead of it.
        driver->tap(*page->payBtn());
        // The test gives up its own reference, so the late report cannot depend on the test
        // keeping the page alive.
        page.reset();
        closePage();
        EXPECT_TRUE(successes.empty());
        EXPECT_TRUE(failures.empty()) << "no cancel while the order is on its way";
        settle("Ttbpaynew/ttbnew", before);
        // Ends on whichever report comes first, so a wrong one shows up in the two comparisons
        // below.
        sdktest::runUntil([&] { return !successes.empty() || !failures.empty(); });
        EXPECT_EQ(successes, c.successes);
        EXPECT_EQ(failures, c.failures);
    }
}

// closeForRestart is called at three moments: on an idle page, on a page still being presented,
// and on one with an order out. The first two end as a cancel, the third must not.
TEST_F(PayOrdersTest, ASoftRestartClosesAnUnpaidPageAsACancelAndLeavesAPaymentUnderWay) {
    // Nothing paid yet: the page closes, the player sees the cancel, the order hears it.
    offerOnly(3);
    auto page = open("6");
    ASSERT_TRUE(page);
    PyxNewPayVC::closeForRestart();
    driver->advance(1.0);
    EXPECT_FALSE(PyxNewPayVC::current());
    EXPECT_TRUE(toasted(PyxNewPayVC::kCancelled));
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"取消充值", "1", "6"}}));
    EXPECT_TRUE(successes.empty());
    driver->advance(3.0);

    // A page still on its way up closes once it is up.
    failures.clear();
    // Unlike open(), this does not wait for the page to be up. The page is already the current
    // one, so the restart has something to close.
    request("6");
    ASSERT_TRUE(PyxNewPayVC::current());
    PyxNewPayVC::closeForRestart();
    driver->advance(1.0);
    EXPECT_FALSE(PyxNewPayVC::current());
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"取消充值", "1", "6"}}));
    EXPECT_TRUE(sdktest::settleTransfers());
    // The next stage expects no cancel toast, so the one from this stage needs time to go away
    // first.
    driver->advance(3.0);

    // An order on its way: the page stays, and the order hears its answer.
    failures.clear();
    page = open("6");
    ASSERT_TRUE(page);
    script("Ttbpaynew/ttbnew", JsonValue(JsonValue::Object{{"delay", JsonValue(1.0)}}));
    const std::size_t before = server.log().size();
    driver->tap(*page->payBtn());
    PyxNewPayVC::closeForRestart();
    // The order has left for the server, so its outcome is unknown here. Closing now as a cancel
    // could tell the game the opposite of what the server decides.
    EXPECT_EQ(PyxNewPayVC::current(), page);
    EXPECT_FALSE(toasted(PyxNewPayVC::kCancelled));
    settle("Ttbpaynew/ttbnew", before);
    sdktest::runUntil([&] { return !successes.empty() || !failures.empty(); });
    EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"支付成功", "6"}}));
    EXPECT_TRUE(failures.empty());
    driver->advance(1.0);
    // The page that outlived the restart goes on its own once the paid answer has been reported.
    EXPECT_FALSE(PyxNewPayVC::current());
}

// Follows a web order from the tap to the report. The web page's own "done" title settles nothing
// in the app; only the server's answer to a poll for the same order number does.
TEST_F(PayOrdersTest, AWebPaymentIsConfirmedByThePollOfItsOrder) {
    offerOnly(2);
    auto page = open("6");
    ASSERT_TRUE(page);
    // The order number is kept from the request, to be compared with the number the polls ask
    // about.
    const std::string number = pay(*page, "H5pay/pay")["x"].text();
    auto web = webPage(*page);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->navigationItem().title(), "支付宝支付");
    ASSERT_TRUE(showsTitle(*web, "收银台"));
    // Not the official WeChat page: no Referer.
    for (const JsonValue& entry : server.log())
        if (entry["path"].text() == "Pay/page") {
            EXPECT_EQ(entry["request"]["referer"].text(), "");
        }
    const auto links = web->webView().links();
    // The link is found by its text and followed by its index, so its place on the page does not
    // matter.
    auto done = std::find_if(links.begin(), links.end(), [](const auto& l) { return l.text == "完成支付"; });
    ASSERT_NE(done, links.end());
    web->webView().activateLink(std::size_t(done - links.begin()));
    ASSERT_TRUE(showsTitle(*web, "支付完成"));

    // The server holds back its word twice; the third poll hears the page's settlement.
    for (int i = 0; i < 2; ++i)
        script(PyxNewPayVC::kResultPath,
               JsonValue(JsonValue::Object{{"reply", JsonValue(JsonValue::Object{{"z", JsonValue("0")}})}}));
    // Leaving the web page is what brings up the panel and starts the polling.
    web->popAction();
    // Drops the test's share of the popped page, so it is not kept alive while the panel is
    // polling.
    web.reset();
    // Checked half a second after each due time, clear of rounding in the clock's sums.
    step(0.0);
    // The button is already usable again at this point, although the panel is still waiting for
    // the server.
    EXPECT_EQ(panelText(*page), "支付中...");
    EXPECT_TRUE(page->payBtn()->isEnabled());
    ASSERT_EQ(polls().size(), 1u);
    EXPECT_EQ(polls()[0]["x"].text(), number);
    EXPECT_EQ(polls()[0]["z"].text(), kPayer);
    // The first poll goes out at once and the next ones follow every 2 seconds. At 1.5 there is
    // still 1, at 2.5 there are 2, and at 4.5 there are 3.
    step(1.5);
    EXPECT_EQ(polls().size(), 1u);
    step(1.0);
    EXPECT_EQ(polls().size(), 2u);
    EXPECT_EQ(panelText(*page), "支付中...");
    step(2.0);
    EXPECT_EQ(polls().size(), 3u);
    EXPECT_EQ(panelText(*page), "支付成功");
    EXPECT_FALSE(page->isPolling());
    // Two more intervals pass without a request, so the confirmed result has really stopped the
    // timer.
    step(4.0);
    EXPECT_EQ(polls().size(), 3u);

    backToGame(*page);
    // One report, although the result was already known when the panel showed it: the game hears
    // it only when the player leaves the panel.
    EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"支付成功", "6"}}));
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(PyxNewPayVC::current());
    // Leaving the pay centre brings the helper button back and leaves no cover view behind.
    EXPECT_FALSE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_FALSE(driver->findByIdentifier("coverView"));
}

// Lets the polling run out, then leaves the panel. The two rounds differ only in whether the
// server learns of the payment between the last timed poll and the button.
TEST_F(PayOrdersTest, AnUnconfirmedWebPaymentEndsByALastPoll) {
    for (bool paidLate : {false, true}) {
        SCOPED_TRACE(paidLate);
        successes.clear();
        failures.clear();
        offerOnly(6);
        auto page = open("6");
        ASSERT_TRUE(page);
        const std::string number = pay(*page, "wxh5/h5pay")["x"].text();
        auto web = webPage(*page);
        ASSERT_TRUE(web);
        // This flag goes together with the Referer checked below; the page of method 2 goes out
        // without one.
        EXPECT_TRUE(web->isGFWXH5);
        ASSERT_TRUE(showsTitle(*web, "收银台"));
        // The official page went out with the Referer.
        JsonValue shown;
        // The last match is kept, so a page load from the earlier round is not the one examined.
        for (const JsonValue& entry : server.log())
            if (entry["path"].text() == "Pay/page")
                shown = entry["request"];
        EXPECT_EQ(shown["referer"].text(), "127.0.0.1://");
        web->popAction();
        web.reset();
        // Counted before the clock moves, so the immediate first poll is part of the difference.
        const std::size_t before = polls().size();
        step(0.5);
        for (int t = 2; t <= 60; t += 2)
            step(2.0);
        // Polls are due at 0, 2, 4 and so on up to 60 seconds, which makes 1 + 30 = 31.
        EXPECT_EQ(polls().size() - before, 31u);
        step(2.0);
        // Another interval adds nothing: the polling has given up. The panel still says pending,
        // as running out of time does not prove that the payment failed.
        EXPECT_EQ(polls().size() - before, 31u);
        EXPECT_FALSE(page->isPolling());
        EXPECT_EQ(panelText(*page), "支付中...");

        if (paidLate) {
            // Marks the order as paid on the server alone. The page cannot know, because its timer
            // has stopped.
            ASSERT_TRUE(server.control("paid", JsonValue(JsonValue::Object{{"order", JsonValue(number)}})));
        }
        backToGame(*page);
        // The button sends poll number 32, and its answer decides the report: paid gives a
        // success, anything else the failure with code "1".
        EXPECT_EQ(polls().size() - before, 32u);
        if (paidLate) {
            EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"支付成功", "6"}}));
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"支付失败", "1", "6"}}));
            EXPECT_TRUE(successes.empty());
        }
        EXPECT_FALSE(PyxNewPayVC::current());
    }
}

// Here the player leaves early, with the timer still running. A timer that survived could report
// the same order a second time.
TEST_F(PayOrdersTest, LeavingThePanelWhileItPollsStopsThePoll) {
    offerOnly(6);
    auto page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "wxh5/h5pay");
    auto web = webPage(*page);
    ASSERT_TRUE(web);
    web->popAction();
    web.reset();
    step(0.5);
    step(2.0);
    ASSERT_TRUE(page->isPolling());
    backToGame(*page);
    EXPECT_FALSE(page->isPolling());
    // Taken after the last poll that leaving itself sends, so only timed polls could raise the
    // count. Ten seconds would be enough for five of them.
    const std::size_t afterLeaving = polls().size();
    for (int i = 0; i < 5; ++i)
        step(2.0);
    EXPECT_EQ(polls().size(), afterLeaving) << "no poll after the panel is left";
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"支付失败", "1", "6"}}));
    EXPECT_TRUE(successes.empty());
}

// The server answers that the order is already covered, so no web page opens and no poll is
// needed. The panel opens in its paid state, and the game hears of it when the player leaves.
TEST_F(PayOrdersTest, NothingLeftToPayShowsThePaidPanelAtOnce) {
    offerOnly(1, JsonValue(JsonValue::Object{{"covered", JsonValue(true)}}));
    auto page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "H5pay/pay");
    EXPECT_EQ(panelText(*page), "支付成功");
    EXPECT_FALSE(page->isPolling());
    backToGame(*page);
    EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"支付成功", "6"}}));
    EXPECT_TRUE(failures.empty());
    driver->advance(1.0);
    EXPECT_FALSE(PyxNewPayVC::current());
}

// With no panel to show a settled result on, it goes straight back to the game.
TEST_F(PayOrdersTest, WithoutTheResultPanelASettledResultIsReportedAtOnce) {
    // The layouts are registered before one of them is broken. `broken` lasts until the end of the
    // test, so both orders below run without a panel.
    sdk::PayLayouts::registerAll();
    sdktest::BrokenNib broken("PyxPayNoticeView");
    offerOnly(1, JsonValue(JsonValue::Object{{"covered", JsonValue(true)}}));
    auto page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "H5pay/pay");
    driver->advance(1.0);
    EXPECT_EQ(page->noticeView(), nullptr);
    EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"支付成功", "6"}}));
    EXPECT_FALSE(PyxNewPayVC::current());

    offerOnly(5);
    page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "Alipayapp/apppayios");
    // The same holds for a result that is not a success: the provider's cancel reaches the game
    // with no button pressed, and the page closes.
    deliver(host::PaymentService::defaultService().finish(host::PaymentService::Outcome::Cancelled));
    driver->advance(1.0);
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"取消充值", "1", "6"}}));
    EXPECT_FALSE(PyxNewPayVC::current());
    host::PaymentService::defaultService().reset();
}

// A paid result from the provider only starts the polling; the success comes from the server. The
// second half shows why, with a return URL that claims a payment the server never saw.
TEST_F(PayOrdersTest, TheAppMethodIsPaidOnlyWhenTheServerConfirms) {
    host::PaymentService& provider = host::PaymentService::defaultService();
    offerOnly(5);
    auto page = open("6");
    ASSERT_TRUE(page);
    const std::string number = pay(*page, "Alipayapp/apppayios")["x"].text();
    ASSERT_TRUE(provider.hasPendingOrder());
    // The number inside the provider's order string is the one sent to the server, so both sides
    // speak of the same order.
    EXPECT_EQ(host::PaymentService::orderFields(provider.orders().back().orderString)["out_trade_no"],
              number);
    EXPECT_EQ(provider.orders().back().scheme, sdk::PyxPayPlug::returnScheme());
    const std::string paid = provider.finish(host::PaymentService::Outcome::Paid);
    // The provider reports to the merchant first, off the main thread.
    ASSERT_TRUE(sdktest::runUntil([&] { return !provider.isNotifying(); }));
    deliver(paid);
    EXPECT_EQ(panelText(*page), "支付中...");
    // The panel holds an error even while it is pending, and the confirmation clears it.
    ASSERT_TRUE(page->noticeView()->payError);
    step(0.0);
    // The app method has its own success wording, different from that of the web methods, and the
    // game receives the same text.
    EXPECT_EQ(panelText(*page), "充值成功");
    EXPECT_FALSE(page->noticeView()->payError);
    // A second result for the same payment changes nothing.
    deliver(sdk::PyxPayPlug::returnScheme() + "://safepay?resultStatus=6001&memo=x");
    EXPECT_EQ(panelText(*page), "充值成功");
    backToGame(*page);
    EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"充值成功", "6"}}));
    EXPECT_TRUE(failures.empty());

    // "9000" from a return URL alone, for an order the server never saw paid.
    successes.clear();
    // The offer from above still stands, so the new page comes with the app method again.
    page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "Alipayapp/apppayios");
    deliver(sdk::PyxPayPlug::returnScheme() + "://safepay?resultStatus=9000&memo=");
    // Two polls, at 0 and 2 seconds, both find the order unpaid, so the panel stays pending in
    // spite of the "9000".
    step(0.0);
    step(2.0);
    EXPECT_EQ(panelText(*page), "支付中...");
    // The provider's sheet, still up for the order never finished, goes away.
    provider.reset();
    backToGame(*page);
    // The last poll finds no payment either, so the order ends as failed.
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"支付失败", "1", "6"}}));
    EXPECT_TRUE(successes.empty());
    provider.reset();
}

// Results that are not payments need no word from the server: the panel shows them at once and no
// polling starts.
TEST_F(PayOrdersTest, TheProvidersCancelAndFailureReachThePanelAndTheOrder) {
    struct Case {
        host::PaymentService::Outcome outcome;
        const char* status;
        const char* domain;
        int code;
    };
    // The panel's text and the error's domain are worded differently. The code is the provider's
    // own status, 6001 or 4000, but the game is given "1" in both cases.
    const Case cases[] = {
        {host::PaymentService::Outcome::Cancelled, "取消充值", "支付失败,用户取消支付", 6001},
        {host::PaymentService::Outcome::Failed, "充值失败", "支付失败", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        failures.clear();
        offerOnly(5);
        auto page = open("6");
        ASSERT_TRUE(page);
        pay(*page, "Alipayapp/apppayios");
        deliver(host::PaymentService::defaultService().finish(c.outcome));
        EXPECT_EQ(panelText(*page), c.status);
        const auto& error = page->noticeView()->payError;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, c.domain);
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->userInfo.count("ErrorInfo"), 1u);
        EXPECT_FALSE(page->isPolling());
        // A stray paid result with no payment in progress changes nothing.
        deliver(sdk::PyxPayPlug::returnScheme() + "://safepay?resultStatus=9000&memo=");
        EXPECT_EQ(panelText(*page), c.status);
        EXPECT_FALSE(page->isPolling());
        backToGame(*page);
        EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{c.status, "1", "6"}}));
        EXPECT_TRUE(successes.empty());
    }
}

// Covers a web order the server turns down, then the panel's second way out.
TEST_F(PayOrdersTest, ARefusedWebOrderIsKeptAndTheBoxButtonOpensTheBox) {
    offerOnly(2, JsonValue(JsonValue::Object{{"refuse", JsonValue("暂停充值")}}));
    auto page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "H5pay/pay");
    EXPECT_TRUE(toasted("暂停充值"));
    // The web methods leave the button off: the player can only close.
    EXPECT_FALSE(page->payBtn()->isEnabled());
    EXPECT_TRUE(failures.empty());
    closePage();
    // The server's own words were only shown as a toast. The game gets a fixed message with code
    // "3", unlike a balance refusal, where the server's reason itself is passed on.
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{{"无法通知服务器", "3", "6"}}));

    // The box button reports like back-to-game, then opens the box address.
    successes.clear();
    // The address lives in the shared session object, so it is cleared again at the end of the
    // test.
    sdk::ShareVale::sharedInstance().iosWapBoxUrl = std::string("https://box.example/home");
    offerOnly(1, JsonValue(JsonValue::Object{{"covered", JsonValue(true)}}));
    page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "H5pay/pay");
    // The opener is shared and keeps its earlier requests, so the test looks for exactly one more.
    const std::size_t opened = host::UrlOpener::shared().requests().size();
    driver->tap(*driver->findByIdentifier("doGo"));
    driver->advance(1.0);
    EXPECT_EQ(successes, (std::vector<std::vector<std::string>>{{"支付成功", "6"}}));
    ASSERT_EQ(host::UrlOpener::shared().requests().size(), opened + 1);
    EXPECT_EQ(host::UrlOpener::shared().requests().back(), "https://box.example/home");
    EXPECT_FALSE(PyxNewPayVC::current());
    sdk::ShareVale::sharedInstance().iosWapBoxUrl.reset();
}

// Compares pictures of the web pay page and of the panel in its pending, paid and cancelled
// states.
TEST_F(PayOrdersTest, TheWebPayPageAndThePanelMatchTheirGoldens) {
    const host::Color backdrop = host::Color::rgb(60, 90, 60);
    offerOnly(2);
    auto page = open("6");
    ASSERT_TRUE(page);
    const std::string number = pay(*page, "H5pay/pay")["x"].text();
    auto web = webPage(*page);
    ASSERT_TRUE(web);
    ASSERT_TRUE(showsTitle(*web, "收银台"));
    // Gives the page time to come to rest, so that the picture is not taken in the middle of a
    // transition.
    driver->advance(0.5);
    // The two address lines hold the server's port and the order number, which change from
    // run to run: left out.
    const host::Pixels shown = driver->render(&backdrop);
    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::crop(shown, 0, 0, 375, 68), "sdk/pay-web-page-top", {8, 60}));
    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::crop(shown, 0, 100, 375, 567), "sdk/pay-web-page", {8, 60}));
    web->popAction();
    web.reset();
    // The immediate poll finds the order unpaid, which keeps the panel pending for its picture.
    step(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-panel-paying", {8, 60}));
    ASSERT_TRUE(server.control("paid", JsonValue(JsonValue::Object{{"order", JsonValue(number)}})));
    // Brings the time to 2.5 seconds, past the second poll, which is the first one to find the
    // order paid.
    step(2.0);
    EXPECT_EQ(panelText(*page), "支付成功");
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-panel-paid", {8, 60}));
    backToGame(*page);

    offerOnly(5);
    page = open("6");
    ASSERT_TRUE(page);
    pay(*page, "Alipayapp/apppayios");
    // A cancel needs no poll, so half a second is enough before the picture.
    deliver(host::PaymentService::defaultService().finish(host::PaymentService::Outcome::Cancelled));
    driver->advance(0.5);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-panel-cancelled", {8, 60}));
}

} // namespace
