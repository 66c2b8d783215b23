#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/NotificationCenter.h"
#include "host/stubs/ChannelSdk.h"

namespace {

TEST(ChannelSdkAnswers, ParsesTheAnswerScriptOrLeavesTheAnswersAlone) {
    host::ChannelSdk::Answers answers;
    std::string error;
    ASSERT_TRUE(host::ChannelSdk::parseAnswers(
        "init=-3;;token=a=b;uid=7;pay=-401;channel=711;orientations=30", answers, &error))
        << error;
    EXPECT_EQ(answers.initError, -3);
    EXPECT_EQ(answers.userToken, "a=b");
    EXPECT_EQ(answers.userId, "7");
    EXPECT_EQ(answers.payError, -401);
    EXPECT_EQ(answers.channelType, 711);
    EXPECT_EQ(answers.orientations, 30);
    EXPECT_EQ(answers.loginError, 0);

    for (const char* bad : {"pay", "pay=", "pay=1x", "pay=99999999999", "sleep=1", "=1"}) {
        host::ChannelSdk::Answers untouched;
        error.clear();
        EXPECT_FALSE(host::ChannelSdk::parseAnswers(std::string("login=5;") + bad, untouched, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(untouched.loginError, 0) << bad;
    }
}

TEST(ChannelSdkCalls, ResultsArePostedWithTheirCodeAndData) {
    host::NotificationCenter center;
    host::ChannelSdk sdk;
    sdk.setNotificationCenter(&center);
    std::vector<host::Notification> posted;
    center.addObserver("", [&](const host::Notification& n) { posted.push_back(n); });

    host::ChannelSdk::Answers answers;
    answers.userToken = "tok";
    answers.userId = "u1";
    answers.payError = -400;
    sdk.setAnswers(answers);
    sdk.initWithConfig({"12345678", "1234"});
    sdk.login();
    EXPECT_EQ(sdk.currentUserId(), "u1");
    host::ChannelSdk::PayOrder order;
    order.cpOrderId = "game-1";
    sdk.payOrderInfo(order, host::ChannelSdk::RoleInfo());
    sdk.logout();
    EXPECT_EQ(sdk.currentUserId(), "");

    ASSERT_EQ(posted.size(), 4u);
    const char* names[] = {
        host::ChannelSdk::kInitResultNotification, host::ChannelSdk::kLoginResultNotification,
        host::ChannelSdk::kPayResultNotification, host::ChannelSdk::kLogoutResultNotification};
    const long long codes[] = {0, 0, -400, 0};
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].name, names[i]);
        ASSERT_NE(posted[i].info<long long>("error"), nullptr) << i;
        EXPECT_EQ(*posted[i].info<long long>("error"), codes[i]) << i;
    }
    EXPECT_EQ(*posted[1].info<std::string>("user_token"), "tok");
    EXPECT_EQ(*posted[2].info<std::string>("cpOrderId"), "game-1");
    EXPECT_EQ(sdk.initConfig().productKey, "12345678");
    EXPECT_EQ(sdk.count("login"), 1);
    EXPECT_EQ(sdk.payments().size(), 1u);

    // A failed login keeps no user.
    answers.loginError = 9;
    sdk.setAnswers(answers);
    sdk.login();
    EXPECT_EQ(posted.back().info<std::string>("user_token"), nullptr);
    EXPECT_EQ(sdk.currentUserId(), "");
}

} // namespace
