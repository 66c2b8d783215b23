// The channel SDK stand-in with a registered plug-in: the game's calls reach the plug-in
// instead of the script of answers, and its records become the game's notifications.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/app/ClassRegistry.h"
#include "host/app/NotificationCenter.h"
#include "host/stubs/ChannelCooperation.h"
#include "host/stubs/ChannelInitResult.h"
#include "host/stubs/ChannelLoginState.h"
#include "host/stubs/ChannelPlugin.h"
#include "host/stubs/ChannelRechargeResult.h"
#include "host/stubs/ChannelSdk.h"

namespace {

// A plug-in that answers at once through the records, as a channel's would.
class RecordingPlugin : public host::ChannelPlugin {
public:
    int64_t initWithDictionary(const host::PropertyListValue::Dictionary&, const void*,
                               const host::PropertyListValue::Dictionary&) override {
        calls.push_back("init");
        host::ChannelInitResult record;
        record.state = 1;
        post(record);
        return 0;
    }
    int64_t login() override {
        calls.push_back("login");
        host::ChannelLoginState record;
        record.userId = record.userNick = "sub1";
        record.sessionId = "sign-sub1";
        record.state = 1;
        host::ChannelCooperation::shared().loginStateChange(record);
        return 0;
    }
    int64_t logout() override {
        calls.push_back("logout");
        host::ChannelLoginState record;
        record.state = 2;
        host::ChannelCooperation::shared().loginStateChange(record);
        return 0;
    }
    void updateRoleInfoWith(const host::ChannelCooperation::Role& role, bool) override {
        calls.push_back("role " + role.roleId + " " + role.serverName);
    }
    int64_t buyOrderId(const std::string& orderId, const host::ChannelCooperation::Product& product,
                       const host::ChannelCooperation::Role& role) override {
        calls.push_back("buy " + product.orderId + " " + product.productName + " " +
                        std::to_string(product.amount) + " " + role.roleId);
        for (int state : {1, 3}) {
            host::ChannelRechargeResult record;
            record.orderId = orderId;
            record.cpOrderId = product.orderId;
            record.state = state;
            post(record);
        }
        return 0;
    }
    void handleOpenURL(const std::string& url) override { calls.push_back("handle " + url); }
    void openURL(const std::string& url, const std::string& source, const std::string&) override {
        calls.push_back("open " + url + " from " + source);
    }
    void openURLWithOptions(const std::string& url) override { calls.push_back("options " + url); }
    unsigned supportedInterfaceOrientationsForWindow() override { return 2; }
    std::optional<std::string> channelCode() override { return code; }

    template <class Record> static void post(const Record& record) {
        host::ChannelCooperation::shared().notificationCenter().post(
            host::Notification{record.notificationName(), {}, record.userInfo()});
    }

    std::vector<std::string> calls;
    std::optional<std::string> code = std::string("711");
};

class PluginClass : public host::ChannelPlugin::Class {
public:
    explicit PluginClass(RecordingPlugin& plugin) : _plugin(plugin) {}
    host::ChannelPlugin& defaultChannel() override { return _plugin; }

private:
    RecordingPlugin& _plugin;
};

class ChannelPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(host::ClassRegistry::shared().has(host::ChannelPlugin::kClassName));
        sdk.setNotificationCenter(&center);
        center.addObserver("", [this](const host::Notification& n) { posted.push_back(n); });
    }
    void TearDown() override {
        host::ClassRegistry::shared().remove(host::ChannelPlugin::kClassName);
        sdk.setNotificationCenter(nullptr);
        sdk.clearCalls();
        host::ChannelCooperation& shared = host::ChannelCooperation::shared();
        shared.isLogined = false;
        shared.userId.clear();
    }

    void registerPlugin() {
        ASSERT_TRUE(host::ClassRegistry::shared().add(host::ChannelPlugin::kClassName, [this] {
            return std::unique_ptr<host::Object>(new PluginClass(plugin));
        }));
    }

    static std::string text(const host::Notification& n, const char* key) {
        const std::string* value = n.info<std::string>(key);
        return value ? *value : "<none>";
    }
    static long long error(const host::Notification& n) {
        const long long* value = n.info<long long>("error");
        return value ? *value : -12345;
    }

    // The default stand-in: the plug-in's cooperation object is its.
    host::ChannelSdk& sdk = host::ChannelSdk::defaultInstance();
    host::NotificationCenter center;
    std::vector<host::Notification> posted;
    RecordingPlugin plugin;
};

TEST_F(ChannelPluginTest, WithoutAPluginTheScriptOfAnswersStays) {
    EXPECT_EQ(sdk.plugin(), nullptr);
    sdk.login();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(text(posted[0], "user_token"), sdk.answers().userToken);
}

TEST_F(ChannelPluginTest, TheGamesCallsReachThePluginAndItsRecordsBecomeNotifications) {
    registerPlugin();
    sdk.initWithConfig({"key", "code"});
    sdk.login();
    EXPECT_EQ(sdk.currentUserId(), "sub1");
    EXPECT_TRUE(host::ChannelCooperation::shared().isLogined);
    host::ChannelSdk::PayOrder order;
    order.cpOrderId = "cp-1";
    order.productName = "gem";
    order.amount = 6.0;
    host::ChannelSdk::RoleInfo role;
    role.roleId = "r1";
    role.serverName = "north";
    sdk.payOrderInfo(order, role);
    sdk.updateRoleInfo(role, true);
    sdk.handleOpenURL("a://1");
    sdk.openURL("a://2", "com.example.box", "");
    sdk.openURL("a://3");
    EXPECT_EQ(sdk.channelType(), 711);
    EXPECT_EQ(sdk.supportedInterfaceOrientations(), 2);
    sdk.logout();
    EXPECT_FALSE(host::ChannelCooperation::shared().isLogined);
    EXPECT_EQ(sdk.currentUserId(), "");

    EXPECT_EQ(plugin.calls, (std::vector<std::string>{
                                "init", "login", "buy cp-1 gem 6.000000 r1", "role r1 north", "handle a://1",
                                "open a://2 from com.example.box", "options a://3", "logout"}));
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted[0].name, host::ChannelSdk::kInitResultNotification);
    EXPECT_EQ(error(posted[0]), 0);
    EXPECT_EQ(posted[1].name, host::ChannelSdk::kLoginResultNotification);
    EXPECT_EQ(error(posted[1]), 0);
    EXPECT_EQ(text(posted[1], "user_token"), "sign-sub1");
    for (int i : {2, 3}) {
        EXPECT_EQ(posted[i].name, host::ChannelSdk::kPayResultNotification);
        EXPECT_EQ(text(posted[i], "cpOrderId"), "cp-1");
        EXPECT_EQ(text(posted[i], "orderId").rfind("ch", 0), 0u) << "the aggregator's own order id";
    }
    EXPECT_EQ(error(posted[2]), 0);
    EXPECT_EQ(error(posted[3]), -400);
    EXPECT_EQ(posted[4].name, host::ChannelSdk::kLogoutResultNotification);
    EXPECT_EQ(error(posted[4]), 0);
    // The calls are still recorded for tests.
    EXPECT_EQ(sdk.count("login"), 1);
    EXPECT_EQ(sdk.payments().size(), 1u);
}

TEST_F(ChannelPluginTest, AChannelWithoutANumericCodeIsTypeZero) {
    registerPlugin();
    for (const std::optional<std::string>& code :
         {std::optional<std::string>(), std::optional<std::string>("x9")}) {
        plugin.code = code;
        EXPECT_EQ(sdk.channelType(), 0) << code.value_or("none");
    }
}

} // namespace
