// The SDK's entry point: the role report and logout against the fake account server, the
// login window's callbacks as the adapter sees them, return URLs and the orientation answer.

#include "sdk/SdkTestSupport.h"
#include "sdk/login/LoginFormFixture.h"

#include "sdk/core/DaluSDK.h"
#include "sdk/core/ShareVale.h"
#include "sdk/login/PyxLoginVC.h"
#include "sdk/login/PyxPwdLoginView.h"
#include "sdk/pay/PendingOrder.h"
#include "sdk/pay/PyxPayPlug.h"
#include "sdk/usercenter/DovHelperBtn.h"

#include "host/app/MainQueue.h"
#include "host/app/NotificationCenter.h"
#include "host/net/URLCache.h"
#include "host/storage/PropertyListValue.h"
#include "host/storage/Settings.h"
#include "host/ui/NavigationController.h"
#include "host/ui/TextField.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Button.h"
#include "host/ui/Window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

using sdk::DaluSDK;
using sdk::JsonValue;

namespace {

class DaluSDKTest : public LoginFormFixture {
protected:
    void SetUp() override {
        LoginFormFixture::SetUp();
        sdk::ShareVale& store = sdk::ShareVale::sharedInstance();
        store.setGameID(std::string("77"));
        store.setUserName(std::string("player"));
        host::Settings::standard().remove(DaluSDK::kBoxAppSetting);
        DaluSDK::takeBoxAccount();
    }
    void TearDown() override {
        sdk::PyxPayPlug::sharedInstance().setAlipayResultDic({});
        sdk::DovHelperBtn::destroyShared();
        host::Settings::standard().remove(DaluSDK::kBoxAppSetting);
    }

    std::vector<JsonValue> requestsOf(const std::string& path) {
        std::vector<JsonValue> found;
        for (const JsonValue& entry : server.log())
            if (entry["path"].text() == path)
                found.push_back(entry["request"]);
        return found;
    }

    std::vector<std::pair<int, std::string>> failures;
    std::vector<std::string> successes;

    // Opens the login window through the facade; its controller.
    sdk::PyxLoginVC* openLoginWindow() {
        DaluSDK::loadLoginViewResultSuccess(
            [this](const std::string& time, const std::string& name, const std::string& sign,
                   const std::string& rz) {
                successes = {time, name, sign, rz};
            },
            [this](int code, const std::string& message) { failures.emplace_back(code, message); });
        driver.advance(1.0);
        for (const auto& shown : driver.kit().windows())
            if (auto* nav = dynamic_cast<host::NavigationController*>(shown->rootViewController()))
                if (!nav->viewControllers().empty())
                    if (auto* vc = dynamic_cast<sdk::PyxLoginVC*>(nav->viewControllers().front().get()))
                        return vc;
        return nullptr;
    }

    int report(const std::string& zoneName, const std::string& attach) {
        std::optional<int> result;
        DaluSDK::SetUserInfoDataWithRoleId("r1", "hero", "10", "z1", zoneName, attach,
                                           [&](int r) { result = r; });
        sdktest::runUntil([&] { return result.has_value(); });
        return result.value_or(-100);
    }
};

TEST_F(DaluSDKTest, TheRoleReportAnswersTwoOneOrZero) {
    EXPECT_EQ(report("", "x"), 2);
    EXPECT_TRUE(requestsOf("User/setRole").empty()) << "incomplete role data sends nothing";

    EXPECT_EQ(report("north", ""), 1);
    const auto sent = requestsOf("User/setRole");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["h"].text(), "") << "the empty attach is sent as an empty text";
    EXPECT_TRUE(sent[0]["h"].isText());
    EXPECT_EQ(sent[0]["x"].text(), "north");

    ASSERT_TRUE(server.control(
        "next",
        JsonValue(JsonValue::Object{{"path", JsonValue("User/setRole")},
                                    {"reply", JsonValue(JsonValue::Object{{"code", JsonValue(0)}})}})));
    EXPECT_EQ(report("north", "order-1"), 0);
}

TEST_F(DaluSDKTest, LogoutStopsTheButtonAndHeartbeatAndTurnsAutomaticLoginOff) {
    DaluSDK::didFinishLaunching();
    EXPECT_EQ(host::URLCache::sharedURLCache().memoryCapacity(), 4194304);
    EXPECT_EQ(host::URLCache::sharedURLCache().diskCapacity(), 33554432);
    EXPECT_EQ(host::URLCache::sharedURLCache().diskPath(), "nsurlcache");

    sdk::DovHelperBtn::show();
    auto heartbeat = host::MainQueue::main().makeTimerSource(true);
    sdk::DovHelperBtn::shared().timer = heartbeat;
    sdk::ShareVale::sharedInstance().setLoginStyle(1);
    DaluSDK::LoginOut();
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_TRUE(heartbeat->isCancelled());
    EXPECT_FALSE(sdk::DovHelperBtn::shared().timer);
    EXPECT_EQ(sdk::ShareVale::sharedInstance().loginStyle(), 2);
    EXPECT_TRUE(sdktest::runUntil([&] { return !requestsOf("login/logout").empty(); }));
}

TEST_F(DaluSDKTest, TheLoginWindowsCodesReachTheAdapterAsIntegers) {
    const std::pair<const char*, int> codes[] = {{"501", 501}, {"-8", -8}, {"-9", -9}, {"abc", 0}, {"", 0}};
    for (const auto& [text, value] : codes)
        EXPECT_EQ(DaluSDK::codeValue(text), value) << text;

    ASSERT_TRUE(sdktest::installSdkArtwork());
    sdk::PyxLoginVC* window = openLoginWindow();
    ASSERT_NE(window, nullptr);
    window->FailedBlock("注销", "-9");
    window->SuccessBlock("1765801234", "sub1", "sign-sub1", "1");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (std::pair<int, std::string>{-9, "注销"}));
    EXPECT_EQ(successes, (std::vector<std::string>{"1765801234", "sub1", "sign-sub1", "1"}));
    window->goBackToPreviousWindow();
    driver.advance(1.0);
}

TEST_F(DaluSDKTest, ThePayCentreGetsTheOrderRearrangedAndItsCodesAsIntegers) {
    std::vector<std::tuple<std::string, int, std::string>> failures;
    auto record = [&](const std::string& message, int code, const std::string& money) {
        failures.emplace_back(message, code, money);
    };
    DaluSDK::loadToPayVCWithroleid("r1", "6.00", "s9", "gem", "a gem", "order-1", {}, record);
    const sdk::PendingOrder& order = sdk::PendingOrder::shared();
    EXPECT_EQ(order.roleId, "r1");
    EXPECT_EQ(order.serverId, "s9");
    EXPECT_EQ(order.money, "6.00");
    EXPECT_EQ(order.cpExtend, "order-1");
    EXPECT_EQ(order.productName, "gem");
    EXPECT_EQ(order.productDesc, "a gem");

    failures.clear();
    DaluSDK::loadToPayVCWithroleid("r1", "1.2.3", "s9", "gem", "a gem", "order-2", {}, record);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], std::make_tuple(std::string("金额格式异常"), 1, std::string("1.2.3")));
    driver.advance(3.0);
}

TEST_F(DaluSDKTest, OnlyThisGamesPaymentReturnReachesTheBridge) {
    std::vector<std::string> statuses;
    sdk::PyxPayPlug& plug = sdk::PyxPayPlug::sharedInstance();
    plug.payWay = 1; // keeps the callback, starts nothing
    plug.doPay([&](unsigned, const std::string& status, const auto&) { statuses.push_back(status); });
    for (const char* ignored : {"QuorinAliPayScheme78://safepay?resultStatus=9000",
                                "quorinalipayscheme77://safepay?resultStatus=9000",
                                "QuorinAliPayScheme77://other?resultStatus=9000"}) {
        DaluSDK::handleOpenURL(ignored);
        DaluSDK::openURL(ignored, "any.app");
        DaluSDK::openURLWithOptions(ignored);
    }
    EXPECT_TRUE(statuses.empty());
    DaluSDK::openURLWithOptions("QuorinAliPayScheme77://safepay?resultStatus=6001&memo=x");
    EXPECT_EQ(statuses, std::vector<std::string>{"取消充值"});
}

TEST_F(DaluSDKTest, TheBoxAppHandOverIsTakenOnlyFromTheBoxAppAndNeverStored) {
    int posted = 0;
    const auto observer = host::NotificationCenter::defaultCenter().addObserver(
        DaluSDK::kQuickLoginNotification, [&](const host::Notification&) { ++posted; });
    const std::string handOver = "QuorinAliPayScheme77://VYK_QUICK&boxuser&x&boxpass";

    // No box app configured: never.
    DaluSDK::openURL(handOver, "");
    host::Settings::standard().setString(DaluSDK::kBoxAppSetting, "com.example.box");
    DaluSDK::handleOpenURL(handOver);                                                // no source
    DaluSDK::openURL(handOver, "com.example.other");                                 // another app
    DaluSDK::openURL("QuorinAliPayScheme77://VYK_QUICK&boxuser", "com.example.box"); // two parts
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(DaluSDK::takeBoxAccount());

    DaluSDK::openURL(handOver, "com.example.box");
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sdk::ShareVale::sharedInstance().userName(), "player");
    EXPECT_NE(sdk::ShareVale::sharedInstance().passWord(), std::string("boxpass"));

    // The next login window shows it on its password page, once.
    ASSERT_TRUE(sdktest::installSdkArtwork());
    sdk::ShareVale::sharedInstance().setLoginStyle(2);
    sdk::PyxLoginVC* window = openLoginWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pwdView()->nameF()->text(), "boxuser");
    EXPECT_EQ(window->pwdView()->pwdF()->text(), "boxpass");
    ASSERT_NE(window->nowBtn(), nullptr);
    EXPECT_EQ(window->nowBtn()->tag(), 11);
    EXPECT_FALSE(DaluSDK::takeBoxAccount()) << "taken once";
    window->goBackToPreviousWindow();
    driver.advance(1.0);
    host::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST(DaluSDKOrientation, PortraitAndLandscapeEntriesChooseTheMask) {
    using host::PropertyListValue;
    const std::pair<std::vector<const char*>, unsigned> rows[] = {
        {{"UIInterfaceOrientationLandscapeLeft"}, 24},
        {{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"}, 26},
        {{"UIInterfaceOrientationPortrait"}, 2},
        {{"UIInterfaceOrientationPortraitUpsideDown"}, 2},
        {{}, 24},
    };
    for (const auto& [names, mask] : rows) {
        PropertyListValue::Array list;
        for (const char* name : names)
            list.emplace_back(name);
        const PropertyListValue value(list);
        EXPECT_EQ(DaluSDK::orientationMaskFor(&value), mask);
    }
    EXPECT_EQ(DaluSDK::orientationMaskFor(nullptr), 24u);
}

} // namespace
