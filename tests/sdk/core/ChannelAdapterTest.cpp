// The channel adapter between the aggregator and the SDK: the login window guard, the login
// and logout records, the real-name answer, the pay centre's order and its recharge records.

#include "sdk/SdkTestSupport.h"
#include "sdk/login/LoginFormFixture.h"

#include "sdk/core/ChannelAdapter.h"
#include "sdk/core/ChannelAdapterState.h"
#include "sdk/core/ShareVale.h"
#include "sdk/login/PyxLoginVC.h"
#include "sdk/pay/PendingOrder.h"
#include "sdk/usercenter/DovHelperBtn.h"
#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"
#include "host/app/ClassRegistry.h"
#include "host/app/NotificationCenter.h"
#include "host/net/URLCache.h"
#include "host/stubs/ChannelCooperation.h"
#include "host/stubs/ChannelSdk.h"
#include "host/ui/NavigationController.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using host::ChannelSdk;
using sdk::ChannelAdapter;
using sdk::ChannelAdapterState;

namespace {

class ChannelAdapterTest : public LoginFormFixture {
protected:
    void SetUp() override {
        LoginFormFixture::SetUp();
        // A guard left up by an earlier test would keep this test's first login from opening a
        // window.
        ChannelAdapterState::sharedInstance().setHasShowLogin(false);
        ChannelAdapterState::sharedInstance().setRzStatus(std::nullopt);
        host::ChannelCooperation& shared = host::ChannelCooperation::shared();
        shared.isLogined = false;
        shared.userId.clear();
        ChannelSdk::defaultInstance().setNotificationCenter(&center);
        // The empty name subscribes to notifications of any name; tests pick theirs out with
        // postedAs(), or check `posted` itself to show that nothing else was sent.
        center.addObserver("", [this](const host::Notification& n) { posted.push_back(n); });
        sdk::ShareVale::sharedInstance().setGameID(std::string("77"));
        ASSERT_TRUE(sdktest::installSdkArtwork());
    }
    void TearDown() override {
        // openWindows() returns a list of its own, so closing windows does not disturb the loop.
        for (sdk::PyxLoginVC* window : openWindows())
            window->goBackToPreviousWindow();
        driver.advance(1.0);
        ChannelSdk::defaultInstance().setNotificationCenter(nullptr);
        sdk::DovHelperBtn::destroyShared();
    }

    // Looks at the first controller of each navigation stack, so a login window still counts when
    // further pages have been pushed on top of it. The pointers are not owning and hold only as
    // long as the windows do.
    std::vector<sdk::PyxLoginVC*> openWindows() {
        std::vector<sdk::PyxLoginVC*> found;
        for (const auto& shown : driver.kit().windows())
            if (auto* nav = dynamic_cast<host::NavigationController*>(shown->rootViewController()))
                if (!nav->viewControllers().empty())
                    if (auto* vc = dynamic_cast<sdk::PyxLoginVC*>(nav->viewControllers().front().get()))
                        found.push_back(vc);
        return found;
    }

    // The login window the next `login` opens, if it opens one.
    sdk::PyxLoginVC* login() {
        // The new window is found by comparing the lists before and after: with A open before and
        // A and B after, the result is B. The call answers 0 even when no window opens, so a null
        // result is how tests see the guard at work.
        const std::vector<sdk::PyxLoginVC*> before = openWindows();
        EXPECT_EQ(adapter.login(), 0);
        driver.advance(1.0);
        for (sdk::PyxLoginVC* window : openWindows())
            if (std::find(before.begin(), before.end(), window) == before.end())
                return window;
        return nullptr;
    }

    // The pointers lead into `posted`: a further notification or posted.clear() makes them
    // invalid, so fetch them again after either.
    std::vector<const host::Notification*> postedAs(const char* name) const {
        std::vector<const host::Notification*> found;
        for (const host::Notification& n : posted)
            if (n.name == name)
                found.push_back(&n);
        return found;
    }

    static std::string text(const host::Notification& n, const char* key) {
        const std::string* value = n.info<std::string>(key);
        return value ? *value : "<none>";
    }
    static long long error(const host::Notification& n) {
        const long long* value = n.info<long long>("error");
        // A value no test expects, so a missing error code can't pass for 0, the success.
        return value ? *value : -12345;
    }

    host::NotificationCenter center;
    std::vector<host::Notification> posted;
    ChannelAdapter& adapter = ChannelAdapter::defaultChannel();
};

TEST_F(ChannelAdapterTest, InitialisationStoresTheConfigurationAndReportsSuccess) {
    const host::PropertyListValue::Dictionary config{{"channel_type", host::PropertyListValue("39")}};
    EXPECT_EQ(adapter.initWithDictionary(config, nullptr, {}), 0);
    // 4194304 is 4 * 1024 * 1024 bytes, or 4 MiB.
    EXPECT_EQ(host::URLCache::sharedURLCache().memoryCapacity(), 4194304);
    const auto inits = postedAs(ChannelSdk::kInitResultNotification);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(error(*inits[0]), 0);
    // The code is the "channel_type" of the dictionary passed above, which shows that it was
    // stored.
    EXPECT_EQ(adapter.channelCode(), std::optional<std::string>("39"));
    // The configuration sits in a shared object and would otherwise set the channel code in later
    // tests too.
    host::ChannelCooperation::shared().channelConfig.clear();

    EXPECT_EQ(adapter.channelName(), "Vostel_iOS");
    EXPECT_EQ(adapter.channelVersion(), "2.71");
    EXPECT_EQ(adapter.frameworkVersion(), "v1");
    EXPECT_EQ(adapter.loginCheckLevel(), 1);
    // The joined text is empty only if all three parts are.
    EXPECT_EQ(adapter.appId() + adapter.appKey() + adapter.appName(), "");
}

TEST_F(ChannelAdapterTest, OneLoginWindowAtATimeUntilTheLoginSucceeds) {
    sdk::PyxLoginVC* first = login();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(login(), nullptr) << "a second call while the window is open";
    // A failure with code "1" neither lifts the guard nor posts anything; the test with "-9" shows
    // the code that does both.
    first->FailedBlock("账号或密码错误", "1");
    EXPECT_EQ(login(), nullptr) << "a refused password leaves the window open";
    EXPECT_TRUE(posted.empty()) << "nothing reported for a failure other than -9";

    // The second argument comes back as user id and nick, the third as token and session id.
    first->SuccessBlock("1765801234", "sub1", "sign-sub1", "1");
    const auto logins = postedAs(ChannelSdk::kLoginResultNotification);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(error(*logins[0]), 0);
    EXPECT_EQ(text(*logins[0], "user_token"), "sign-sub1");
    EXPECT_EQ(adapter.userId(), "sub1");
    EXPECT_EQ(adapter.userNick(), "sub1");
    EXPECT_EQ(adapter.sessionId(), "sign-sub1");
    // Starts as false, so the check below also fails if the callback does not run before
    // isLogined() returns.
    bool logined = false;
    adapter.isLogined([&](bool value) { logined = value; });
    EXPECT_TRUE(logined);

    EXPECT_NE(login(), nullptr) << "after the success a new window";
}

TEST_F(ChannelAdapterTest, ALoginWindowThatCannotOpenIsReportedAndDoesNotBlockTheNext) {
    host::ViewKit* kit = host::ViewKit::current();
    ASSERT_NE(kit, nullptr);
    // Without a current ViewKit there is nothing to open a window on. It is put back before the
    // first ASSERT that follows, because a failing ASSERT leaves the test at once and would leave
    // the kit unset.
    host::ViewKit::setCurrent(nullptr);
    EXPECT_EQ(login(), nullptr);
    host::ViewKit::setCurrent(kit);
    const auto logins = postedAs(ChannelSdk::kLoginResultNotification);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(error(*logins[0]), ChannelAdapter::kLoginWindowFailed);
    // The guard has to be down after a failed opening; otherwise no later login could open a
    // window.
    EXPECT_FALSE(ChannelAdapterState::sharedInstance().hasShowLogin());
    EXPECT_FALSE(host::ChannelCooperation::shared().isLogined);
    EXPECT_NE(login(), nullptr) << "the next login opens its window";
}

TEST_F(ChannelAdapterTest, TheStandInHandsTheGamesCallsToTheRegisteredAdapter) {
    ASSERT_TRUE(ChannelAdapter::registerClass());
    ChannelSdk& aggregator = ChannelSdk::defaultInstance();
    EXPECT_EQ(aggregator.plugin(), &adapter);
    aggregator.initWithConfig({});
    ASSERT_EQ(postedAs(ChannelSdk::kInitResultNotification).size(), 1u);
    aggregator.login();
    driver.advance(1.0);
    const std::vector<sdk::PyxLoginVC*> windows = openWindows();
    ASSERT_EQ(windows.size(), 1u);
    windows[0]->SuccessBlock("1765801234", "sub2", "sign-sub2", "1");
    EXPECT_EQ(aggregator.currentUserId(), "sub2");
    const auto logins = postedAs(ChannelSdk::kLoginResultNotification);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(text(*logins[0], "user_token"), "sign-sub2");
    aggregator.clearCalls();
    // The registry is shared by the whole program, so the entry is taken out again.
    host::ClassRegistry::shared().remove(ChannelAdapter::kClassName);
}

TEST_F(ChannelAdapterTest, ALogoutFromTheUserCentreIsReportedOnceAndAllowsTheNextLogin) {
    sdk::PyxLoginVC* window = login();
    ASSERT_NE(window, nullptr);
    window->SuccessBlock("1765801234", "sub1", "sign-sub1", "2");
    // Drops the login's notification, so that the total of one further down proves the logout was
    // reported once and nothing besides.
    posted.clear();
    // The code "-9" marks a logout, and it arrives through the same failure callback as a refused
    // login.
    window->FailedBlock("注销", "-9");
    const auto logouts = postedAs(ChannelSdk::kLogoutResultNotification);
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(error(*logouts[0]), 0);
    EXPECT_EQ(posted.size(), 1u);
    // The status becomes the text "0", not the empty optional that SetUp stored.
    EXPECT_EQ(ChannelAdapterState::sharedInstance().rzStatus(), std::optional<std::string>("0"));
    EXPECT_FALSE(host::ChannelCooperation::shared().isLogined);
    EXPECT_NE(login(), nullptr);
}

TEST_F(ChannelAdapterTest, LogoutEndsTheSessionAndReportsIt) {
    sdk::PyxLoginVC* window = login();
    ASSERT_NE(window, nullptr);
    window->SuccessBlock("1765801234", "sub1", "sign-sub1", "1");
    // The button is shown and the style set to 1 so that the hidden button and the style 2 found
    // later can only come from the logout.
    sdk::DovHelperBtn::show();
    sdk::ShareVale::sharedInstance().setLoginStyle(1);
    // Success lifted the guard, so this second window raises it again; the last check then shows
    // that logout() lifts it with the window still open.
    ASSERT_NE(login(), nullptr);
    posted.clear();

    EXPECT_EQ(adapter.logout(), 0);
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_EQ(sdk::ShareVale::sharedInstance().loginStyle(), 2);
    EXPECT_EQ(postedAs(ChannelSdk::kLogoutResultNotification).size(), 1u);
    EXPECT_FALSE(host::ChannelCooperation::shared().isLogined);
    EXPECT_EQ(adapter.userId(), "");
    EXPECT_NE(login(), nullptr) << "the logout lifts the guard of the open window";
}

TEST_F(ChannelAdapterTest, RealNameAnswerFollowsTheLoginsStatus) {
    struct Case {
        std::optional<std::string> status;
        bool realName;
        int64_t age;
    };
    // "2" gives a real name with age 10 and "1" one with age 20. Anything else, be it "0", no
    // status or an unknown text, gives no real name and age -1.
    const Case cases[] = {
        {"2", true, 10}, {"1", true, 20}, {"0", false, -1}, {std::nullopt, false, -1}, {"x", false, -1}};
    for (const Case& c : cases) {
        ChannelAdapterState::sharedInstance().setRzStatus(c.status);
        const auto info = adapter.realNameInfo();
        const std::string label = c.status.value_or("none");
        ASSERT_EQ(info.size(), 4u) << label;
        EXPECT_EQ(info.at("realName").toBool(), c.realName) << label;
        EXPECT_EQ(info.at("age").toInt64(), c.age) << label;
        EXPECT_TRUE(info.at("realResumeGame").toBool()) << label;
        EXPECT_EQ(info.at("other").string(), "") << label;
    }
}

TEST_F(ChannelAdapterTest, PaymentSendsTwoDecimalsAndReportsEachOutcome) {
    host::ChannelCooperation::Role role{"r1", "hero", "10", "s9", "north"};
    // 0.1f is not exactly a tenth, but rounding to two decimals gives "0.10"; whole amounts get
    // their two zeros.
    const std::pair<float, const char*> amounts[] = {{6.0f, "6.00"}, {0.1f, "0.10"}, {648.0f, "648.00"}};
    for (const auto& [amount, money] : amounts) {
        host::ChannelCooperation::Product product{"cp-1", "gem", "a gem", amount};
        // Two order numbers are in play: "agg-1" travels in the pending order's cpExtend and
        // returns as "orderId", while the product's own "cp-1" returns as "cpOrderId".
        adapter.buyOrderId("agg-1", product, role);
        const sdk::PendingOrder& order = sdk::PendingOrder::shared();
        EXPECT_EQ(order.money, std::optional<std::string>(money));
        EXPECT_EQ(order.cpExtend, std::optional<std::string>("agg-1"));
        EXPECT_EQ(order.roleId, std::optional<std::string>("r1"));
        EXPECT_EQ(order.serverId, std::optional<std::string>("s9"));
        EXPECT_EQ(order.productDesc, std::optional<std::string>("a gem"));
    }
    EXPECT_EQ(host::ChannelCooperation::shared().orderId, "agg-1");
    EXPECT_EQ(host::ChannelCooperation::shared().product.orderId, "cp-1");

    // With no controller on the game window the pay centre cannot open: each order failed at once.
    EXPECT_EQ(postedAs(ChannelSdk::kPayResultNotification).size(), 3u);
    posted.clear();
    sdk::PendingOrder& order = sdk::PendingOrder::shared();
    // buyOrderId() leaves its callbacks in the shared order; calling them directly plays the pay
    // centre's outcomes without opening it.
    ASSERT_TRUE(order.success && order.failure);
    order.success("支付成功", "6.00");
    for (const char* code : {"1", "-1", "501", "abc"})
        order.failure("失败", code, "6.00");
    const auto results = postedAs(ChannelSdk::kPayResultNotification);
    // One success and four failures, in the order of the calls; the last loop starts at index 1 to
    // pass over the success.
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(error(*results[0]), 0);
    for (const host::Notification* result : results) {
        EXPECT_EQ(text(*result, "orderId"), "agg-1");
        EXPECT_EQ(text(*result, "cpOrderId"), "cp-1");
    }
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(error(*results[i]), -400) << "every failure is the failed state";
    driver.advance(3.0);
}

TEST_F(ChannelAdapterTest, TheRoleReportOnlyLogsItsOutcome) {
    testing::internal::CaptureStderr();
    // The last field is empty, so this report is refused as incomplete; the next one has all five
    // and is sent.
    adapter.updateRoleInfoWith(host::ChannelCooperation::Role{"r1", "hero", "10", "s9", ""});
    adapter.updateRoleInfoWith(host::ChannelCooperation::Role{"r1", "hero", "10", "s9", "north"}, true);
    // The server logs a request before the client has handled the answer, so the transfer must
    // still finish and the queue be drained before the success line can appear in the captured
    // text.
    sdktest::runUntil([&] { return server.log().size() > 0; });
    sdk::HttpSession::shared().waitForIdle(10);
    host::MainQueue::main().drain();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("渠道上传角色信息：信息不全"), std::string::npos) << log;
    EXPECT_NE(log.find("渠道上传角色信息：提交成功"), std::string::npos) << log;
    EXPECT_TRUE(posted.empty()) << "nothing goes to the aggregator";
}

TEST_F(ChannelAdapterTest, UserFieldsIgnoreEmptyTextsAndDictionariesAreReplaced) {
    adapter.updateUserId("u-1");
    // An empty text must leave the stored value as it was.
    adapter.updateUserId("");
    adapter.updateUserNick("nick");
    adapter.updateUserNick("");
    EXPECT_EQ(adapter.userId(), "u-1");
    EXPECT_EQ(adapter.userNick(), "nick");

    adapter.updateUserDict({{"a", host::PropertyListValue(1)}});
    adapter.updateUserDict({{"b", host::PropertyListValue(2)}});
    // A size of 1 after two updates shows that the second dictionary replaced the first and was
    // not merged into it.
    EXPECT_EQ(host::ChannelCooperation::shared().userDict.size(), 1u);
    EXPECT_EQ(host::ChannelCooperation::shared().userDict.count("b"), 1u);
    adapter.updatePayDict({{"p", host::PropertyListValue(3)}});
    EXPECT_EQ(host::ChannelCooperation::shared().payDict.count("p"), 1u);
    // SetUp clears the user id but not the nick, which would otherwise carry over into later
    // tests.
    host::ChannelCooperation::shared().userId.clear();
    host::ChannelCooperation::shared().userNick.clear();
}

} // namespace
