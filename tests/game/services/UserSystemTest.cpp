/*
 * Drives the user system manager from Lua and C++ over a channel SDK that the fixture owns. A
 * request passes from the manager through UserSystemImpl to the SDK, whose preset answers come
 * back as notifications; the registered Lua handlers then append to the global "calls", which
 * calls() returns joined by "|" and empties. An answer must therefore be set before the request it
 * is meant for. The manager, class registry, settings and alerts are shared by the whole process,
 * so SetUp puts them in a known state and TearDown undoes it.
 */
#include "ServicesTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "base/NotificationCenter.h"
#include "base/String.h"

#include "game/services/UserSystemImpl.h"
#include "game/services/UserSystemManager.h"
#include "host/app/Alerts.h"
#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/storage/Settings.h"
#include "host/stubs/ChannelSdk.h"

namespace gametest {
namespace {

// The log test searches the captured output for each of these texts, so a value that also occurs
// in ordinary log lines would make that test fail.
const char* const kToken = "tok-5e1f7a9c";
const char* const kUserId = "uid-88231";
const char* const kChannelOrder = "chan-order-4471";
const char* const kGameOrder = "game-order-9902";
const char* const kNotifyUrl = "https://pay.example.com/notify-7731";
const char* const kProductKey = "31415926";
const char* const kProductCode = "27182818284590452353602874713526";

// The manager over an implementation on a stand-in SDK of the test's own, whose answers
// the test sets before it launches the implementation. The scripts' handlers append to
// "calls".
class UserSystemTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        // The SDK and the tests share this center, so a test can post a pay result itself, as the
        // channel would later.
        sdk.setNotificationCenter(&center);
        host::ClassRegistry::shared().remove(host::UserSystem::kClassName);
        // The factory captures the fixture and hands out implementations that point at its SDK, so
        // the entry must not outlive the test; TearDown removes it.
        host::ClassRegistry::shared().add(host::UserSystem::kClassName, [this] {
            return std::unique_ptr<host::Object>(new UserSystemImpl(&sdk));
        });
        host::Alerts::shared().clear();
        host::Settings::standard().setString(UserSystemImpl::kProductKeySetting, kProductKey);
        host::Settings::standard().setString(UserSystemImpl::kProductCodeSetting, kProductCode);
        host::ChannelSdk::Answers answers;
        answers.userToken = kToken;
        answers.userId = kUserId;
        answers.orderId = kChannelOrder;
        sdk.setAnswers(answers);
        // The manager takes its implementation from the registry when it is created. Any earlier
        // instance has to go first, or the script below would register its handlers on a manager
        // that does not use this SDK.
        UserSystemManager::destroyInstance();
        // The init handler records how many arguments it got, so "init 0" means one call without
        // arguments. The login text is kept apart in the global "login", because it is a whole
        // JSON payload that loginText() reads.
        run("calls = {}\n"
            "local manager = UserSystemManager:getInstance()\n"
            "manager:registerInitCallback(function(...) calls[#calls + 1] = 'init ' .. select('#', ...) "
            "end)\n"
            "manager:registerLoginCallback(function(text) login = text; calls[#calls + 1] = 'login' end)\n"
            "manager:registerLogoutCallback(function() calls[#calls + 1] = 'logout' end)\n"
            "manager:registerExtraApiCallBack(function(text) calls[#calls + 1] = 'extra ' .. text end)");
        manager = UserSystemManager::getInstance();
        impl = dynamic_cast<UserSystemImpl*>(manager->getImpl());
        // The tests use impl without checking it. A fatal failure here makes googletest skip the
        // test body.
        ASSERT_NE(impl, nullptr);
    }

    // The manager goes first, while the SDK its implementation points at and the Lua state of its
    // handlers still exist. The base class's teardown comes last for the same reason.
    void TearDown() override {
        UserSystemManager::destroyInstance();
        host::ClassRegistry::shared().remove(host::UserSystem::kClassName);
        host::Settings::standard().remove(UserSystemImpl::kProductKeySetting);
        host::Settings::standard().remove(UserSystemImpl::kProductCodeSetting);
        host::Alerts::shared().clear();
        ScriptServicesTest::TearDown();
    }

    // Changes the init answer alone and keeps the token, ids and other answers already set. The
    // launch call is expected to return true even for a failing init, which shows in the alert and
    // the inited flag instead.
    void launch(int initError = 0) {
        host::ChannelSdk::Answers answers = sdk.answers();
        answers.initError = initError;
        sdk.setAnswers(answers);
        EXPECT_TRUE(impl->applicationDidFinishLaunching());
    }

    // Checks the title and button of each alert on the way and returns the messages in the order
    // shown. It does not clear the list, so a test that looks at several rounds must clear the
    // alerts between them.
    std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const host::Alerts::Alert& alert : host::Alerts::shared().shown()) {
            EXPECT_EQ(alert.title, "提示");
            EXPECT_EQ(alert.button, "确定");
            messages.push_back(alert.message);
        }
        return messages;
    }

    // Gives empty text both when no login handler has run and when it ran without text. The string
    // is copied before the pop, since Lua may free it once it is off the stack.
    std::string loginText() {
        lua_getglobal(L, "login");
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }

    // Declared before the SDK, which keeps a pointer to it: members are destroyed in reverse
    // order, so the SDK goes first.
    host::NotificationCenter center;
    host::ChannelSdk sdk;
    // Both pointers are borrowed and dangle after destroyInstance(); a test that destroys the
    // manager must fetch it again.
    UserSystemManager* manager = nullptr;
    UserSystemImpl* impl = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(UserSystemTest, InitResultSetsTheFlagAndPostsOrAlerts) {
    launch();
    EXPECT_TRUE(manager->isInited());
    EXPECT_EQ(calls(), "init 0");
    EXPECT_TRUE(alertMessages().empty());
    // SetUp stored these two in the settings, so this follows them from there into the
    // configuration the SDK was given.
    EXPECT_EQ(sdk.initConfig().productKey, kProductKey);
    EXPECT_EQ(sdk.initConfig().productCode, kProductCode);

    // Launches the same implementation again, this time failing. The inited flag falls back from
    // true to false, and since calls() above emptied the list, the empty text shows that no second
    // init callback came.
    launch(-1);
    EXPECT_FALSE(manager->isInited());
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(alertMessages(), Strings{"初始化失败，请检查手机网络，并重启游戏"});
}

// There is no launch here. Each request raises its own alert, yet is passed on, so the SDK counts
// one login and one logout.
TEST_F(UserSystemTest, LoginBeforeInitAlertsAndStillReachesTheSdk) {
    manager->login();
    manager->logout();
    EXPECT_EQ(alertMessages(), (Strings{"sdk not inited！", "sdk not inited！"}));
    EXPECT_EQ(sdk.count("login"), 1);
    EXPECT_EQ(sdk.count("logout"), 1);
}

TEST_F(UserSystemTest, LoginPostsOnePayloadAndLogoutClearsTheLoginFlag) {
    launch();
    // Throws away the "init 0" entry, so that the next check sees the login alone.
    calls();
    run("UserSystemManager:getInstance():login()");
    EXPECT_EQ(calls(), "login");

    // The payload is parsed rather than compared as text, so the order of its members does not
    // matter. The member count below, with the five names read before it, rules out extra members.
    rapidjson::Document payload;
    payload.Parse(loginText().c_str());
    ASSERT_TRUE(payload.IsObject()) << loginText();
    EXPECT_STREQ(payload["us_type"].GetString(), "common");
    EXPECT_STREQ(payload["tokenKey"].GetString(), kToken);
    EXPECT_STREQ(payload["phpInterface"].GetString(), "drovik");
    const rapidjson::Value& request = payload["phpReqParams"];
    EXPECT_STREQ(request["channelID"].GetString(), "");
    EXPECT_STREQ(request["token"].GetString(), kToken);
    EXPECT_STREQ(request["uid"].GetString(), kUserId);
    EXPECT_STREQ(payload["phpRetKeyMap"]["token"].GetString(), "token");
    EXPECT_STREQ(payload["phpRetKeyMap"]["username"].GetString(), "user_id");
    EXPECT_EQ(payload.MemberCount(), 5u);
    // Only the second login check sets the flag.
    EXPECT_FALSE(manager->isLogined());
    // Type 103 is that second check; even an empty object as its message sets the flag.
    manager->extraAPI(103, "{}");
    EXPECT_TRUE(manager->isLogined());

    run("UserSystemManager:getInstance():logout()");
    EXPECT_EQ(calls(), "logout");
    EXPECT_FALSE(manager->isLogined());

    // A failed login or logout posts nothing.
    host::ChannelSdk::Answers answers = sdk.answers();
    answers.loginError = 7;
    answers.logoutError = 7;
    sdk.setAnswers(answers);
    // Sets the flag again after the logout above, so that the last line can show a failed logout
    // leaving it set.
    manager->extraAPI(103, "{}");
    manager->login();
    manager->logout();
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(manager->isLogined());
}

TEST_F(UserSystemTest, RegisteringTheLoginHandlerTwiceCallsOnlyTheSecond) {
    launch();
    run("local manager = UserSystemManager:getInstance()\n"
        "manager:registerLoginCallback(function() calls[#calls + 1] = 'first' end)\n"
        "manager:registerLoginCallback(function() calls[#calls + 1] = 'second' end)\n"
        "manager:login()");
    // The "init 0" comes from the launch, as nothing emptied the list in between. An entry "first"
    // would mean that the replaced handler was still registered.
    EXPECT_EQ(calls(), "init 0|second");
}

TEST_F(UserSystemTest, PayResultsMapToPurchaseCodes) {
    launch();
    // Pairs of SDK error and the JSON the purchase handler gets. Empty text means the handler is
    // not called: 0 gives result 1, -400 gives -1 and -401 gives -2, while 5 and -1 bring no call.
    const std::pair<int, const char*> cases[] = {
        {0, "{\"result\":1}"}, {-400, "{\"result\":-1}"}, {-401, "{\"result\":-2}"}, {5, ""}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        host::ChannelSdk::Answers answers = sdk.answers();
        answers.payError = c.first;
        sdk.setAnswers(answers);
        calls();
        // The handler decodes and encodes its text again, so the comparison rests on cjson's own
        // spacing and not on the sender's. Text that is not JSON would raise an error in the
        // handler.
        run(std::string(
                "UserSystemManager:getInstance():purchase([[{\"productId\": \"gem_60\", \"orderId\": \"") +
            kGameOrder + "\", \"productCount\": 2, \"payMoney\": \"6.5\", \"notifyURLDrovik\": \"" +
            kNotifyUrl +
            "\", \"roleLevel\": 12, \"roleName\": \"r\"}]], function(text)\n"
            "  calls[#calls + 1] = cjson.encode(cjson.decode(text)) end)");
        EXPECT_EQ(calls(), c.second);
    }
    // All five orders reached the SDK, whatever it answered.
    ASSERT_EQ(sdk.payments().size(), 5u);
    // Both come from the first payment and are read before the purchase further down adds another
    // one.
    const host::ChannelSdk::PayOrder& order = sdk.payments()[0].first;
    const host::ChannelSdk::RoleInfo& role = sdk.payments()[0].second;
    EXPECT_EQ(order.goodsId, "gem_60");
    EXPECT_EQ(order.cpOrderId, kGameOrder);
    EXPECT_EQ(order.count, 2);
    // The script sent the amount as the text "6.5" and the role level as the number 12; they
    // arrive as a number and as text. The message has no balance or party name, so those get "0"
    // and "noparty".
    EXPECT_DOUBLE_EQ(order.amount, 6.5);
    EXPECT_EQ(order.callbackUrl, kNotifyUrl);
    EXPECT_EQ(order.extraParams, "");
    EXPECT_EQ(role.roleLevel, "12");
    EXPECT_EQ(role.roleName, "r");
    EXPECT_EQ(role.balance, "0");
    EXPECT_EQ(role.partyName, "noparty");

    // Text that is no JSON object still reaches the SDK, as an empty order.
    manager->purchase("not json", 0);
    ASSERT_EQ(sdk.payments().size(), 6u);
    EXPECT_EQ(sdk.payments().back().first.goodsId, "");
}

// Checks that a result finds its handler by the game's order id, also when several purchases are
// open. Each handler writes its order's name before the result, so "second -1" tells both who was
// called and with what.
TEST_F(UserSystemTest, EachPurchaseHearsItsOwnResultAcrossASoftRestart) {
    launch();
    // The channel's answer to an order: code 5 is no answer yet, the order stays under way.
    auto answerNext = [&](int code) {
        host::ChannelSdk::Answers answers = sdk.answers();
        answers.payError = code;
        sdk.setAnswers(answers);
    };
    // Buys with a handler of its own for this order. With answer 5 the handler waits; with -400 or
    // -401 it has run by the time this returns.
    auto buy = [&](const std::string& order) {
        run("UserSystemManager:getInstance():purchase([[{\"orderId\": \"" + order +
            "\"}]], function(text) calls[#calls + 1] = '" + order + " ' .. cjson.decode(text).result end)");
    };
    // Posts a late pay result straight to the center. The channel's id gets a "ch-" prefix, so
    // that only cpOrderId carries the text the game bought with.
    auto result = [&](const std::string& order, long long error) {
        center.post(host::Notification{
            host::ChannelSdk::kPayResultNotification,
            {},
            {{"error", error}, {"orderId", std::string("ch-") + order}, {"cpOrderId", order}}});
    };
    calls();
    answerNext(5);
    buy("first");
    EXPECT_EQ(manager->purchasesUnderWay(), 1u);
    // A second purchase refused at once hears its refusal; the first keeps its handler.
    answerNext(-400);
    buy("second");
    EXPECT_EQ(calls(), "second -1");
    // The refused order was answered and removed at once, which leaves "first" as the one still
    // open.
    EXPECT_EQ(manager->purchasesUnderWay(), 1u);
    result("first", 0);
    EXPECT_EQ(calls(), "first 1");
    EXPECT_EQ(manager->purchasesUnderWay(), 0u);

    // Two under way answer in either order, each to its own handler.
    answerNext(5);
    buy("third");
    buy("fourth");
    // Answered in the opposite order to the purchases, so handing results out first come, first
    // served would swap the two codes.
    result("fourth", -401);
    result("third", -400);
    EXPECT_EQ(calls(), "fourth -2|third -1");

    // Across a soft restart: the old game's handler goes with its state; the result that comes
    // meanwhile reaches the new game with its next purchase handler, before that purchase's own.
    buy("fifth");
    // Answer 5 is still in force, so "fifth" is open when its handler is dropped.
    manager->dropScriptHandlers();
    result("fifth", 0);
    EXPECT_EQ(calls(), "");
    // This handler runs twice: now with the 1 kept from "fifth", and after the next result with -2
    // for its own order.
    buy("sixth");
    EXPECT_EQ(calls(), "sixth 1");
    result("sixth", -401);
    EXPECT_EQ(calls(), "sixth -2");
    EXPECT_EQ(manager->purchasesUnderWay(), 0u);
}

TEST_F(UserSystemTest, ExtraApiTypesReportRolesCheckLoginsAndTrackEvents) {
    launch();
    const std::string role =
        "{\"serverName\": \"S1\", \"roleName\": \"Ann\", \"uServerId\": 7, \"roleId\": \"42\","
        " \"remainGold\": 300, \"vipLevel\": \"2\", \"roleLevel\": 15, \"guildName\": \"G\","
        " \"roleCreateTime\": 1700000000}";
    // The same role goes out under two types: 100 is reported as a creation, 101 is not. Numbers
    // and texts in the message both arrive as text, so uServerId 7 becomes "7", and the missing
    // fight power becomes "0".
    manager->extraAPI(100, role);
    manager->extraAPI(101, role);
    manager->extraAPI(102, "{\"roleName\": [1], \"roleLevel\": null}");
    ASSERT_EQ(sdk.roleReports().size(), 3u);
    const host::ChannelSdk::RoleReport& created = sdk.roleReports()[0];
    EXPECT_TRUE(created.isCreate);
    EXPECT_FALSE(sdk.roleReports()[1].isCreate);
    EXPECT_FALSE(sdk.roleReports()[2].isCreate);
    const Strings fields = {created.role.serverName, created.role.roleName,  created.role.serverId,
                            created.role.roleId,     created.role.balance,   created.role.vipLevel,
                            created.role.roleLevel,  created.role.partyName, created.role.createTime,
                            created.role.fightPower};
    EXPECT_EQ(fields, (Strings{"S1", "Ann", "7", "42", "300", "2", "15", "G", "1700000000", "0"}));
    // Fields of the wrong kind read as empty text.
    EXPECT_EQ(sdk.roleReports()[2].role.roleName, "");
    EXPECT_EQ(sdk.roleReports()[2].role.roleLevel, "");

    testing::internal::CaptureStderr();
    manager->extraAPI(312, "{\"event\": \"level_up\"}");
    // A type that is not handled adds no role report and leaves the login flag alone.
    manager->extraAPI(999, "{}");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("oru>>>onTrackEvent : level_up"), std::string::npos) << log;
    EXPECT_EQ(sdk.roleReports().size(), 3u);
    EXPECT_FALSE(manager->isLogined());

    // Messages that cannot be read change nothing.
    const std::pair<std::string, const char*> bad[] = {
        {"{\"roleId\": ", "extraAPI param msg error2!"},
        {"[1, 2]", "extraAPI param msg error2!"},
        {"\"text\"", "extraAPI param msg error2!"},
        {"{\"a\": \"\xff\"}", "extraAPI param msg error1!"},
    };
    // Every message is sent as a login check and as a role report, hence two alerts each. The
    // first three are cut short or are no object and give error2; the last holds the byte 0xff,
    // which cannot occur in UTF-8, and gives error1.
    for (const auto& message : bad) {
        host::Alerts::shared().clear();
        manager->extraAPI(103, message.first);
        manager->extraAPI(100, message.first);
        EXPECT_EQ(alertMessages(), (Strings{message.second, message.second})) << message.first;
    }
    EXPECT_FALSE(manager->isLogined());
    EXPECT_EQ(sdk.roleReports().size(), 3u);
    EXPECT_EQ(calls(), "init 0") << "the channel posts no extra-API results";
}

TEST_F(UserSystemTest, OrientationsAreLandscapeUnlessTheChannelChooses) {
    const std::pair<int, int> cases[] = {{0, 24}, {5, 24}, {711, 2}, {39, 30}};
    for (const auto& c : cases) {
        host::ChannelSdk::Answers answers = sdk.answers();
        answers.channelType = c.first;
        // The SDK offers 2 for channel 711 and 30 for the others. Channels 0 and 5 still get the
        // landscape value 24, so the offer is not used for them, while 711 and 39 get exactly what
        // was offered.
        answers.orientations = c.first == 711 ? 2 : 30;
        sdk.setAnswers(answers);
        EXPECT_EQ(impl->supportedInterfaceOrientations(), c.second) << c.first;
    }
}

TEST_F(UserSystemTest, HandlersSeeTextOnlyWhereTheNotificationHasIt) {
    run("local manager = UserSystemManager:getInstance()\n"
        "manager:purchase('{}', function(...) calls[#calls + 1] = 'purchase ' .. select('#', ...) end)");
    // This local hides the fixture's member of the same name. The manager's script handlers are
    // reached through this engine center, whereas the SDK posts on the host one.
    gx::__NotificationCenter* center = gx::__NotificationCenter::getInstance();
    center->postNotification("US_LOGIN_CALLBACK", nullptr);
    center->postNotification("US_EXTRA_API_CALLBACK", nullptr);
    center->postNotification("US_PURCHASE_CALLBACK", nullptr);
    center->postNotification("US_EXTRA_API_CALLBACK", gx::__String::create("{\"k\":1}"));
    center->postNotification("US_PURCHASE_CALLBACK", gx::__String::create("{}"));
    // Posted without text, the login handler runs with nil, while the extra-API and purchase
    // handlers are not called. The 1 after "purchase" is an argument count here, not a result
    // code.
    EXPECT_EQ(calls(), "login|extra {\"k\":1}|purchase 1");
    EXPECT_EQ(loginText(), "");
}

TEST_F(UserSystemTest, BindingsCheckTheirArguments) {
    // The manager itself is not counted as an argument, so this call has 1 of the 2 expected. The
    // failing chunk leaves its message on top of the stack, where it is read and then cleared for
    // the next case.
    EXPECT_NE(luaL_dostring(L, "UserSystemManager:getInstance():purchase('{}')"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1))
                  .find("UserSystemManager:purchase has wrong number of arguments: 1, "
                        "was expecting 2 \n"),
              std::string::npos)
        << lua_tostring(L, -1);
    lua_settop(L, 0);
    // The count is right this time, but a table stands where the text belongs, which gives the
    // other message.
    EXPECT_NE(luaL_dostring(L, "UserSystemManager:getInstance():purchase({}, print)"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1))
                  .find("invalid arguments in function 'lua_kel_usersystem_UserSystemManager_purchase'"),
              std::string::npos)
        << lua_tostring(L, -1);
    lua_settop(L, 0);
    // A value that is no function leaves the extra-API handler registered.
    run("UserSystemManager:getInstance():registerExtraApiCallBack(5)");
    gx::__NotificationCenter::getInstance()->postNotification("US_EXTRA_API_CALLBACK",
                                                              gx::__String::create("x"));
    EXPECT_EQ(calls(), "extra x");
    run("local m = UserSystemManager:getInstance()\n"
        "assert(m:getAppID() == '0' and m:getAppKey() == '' and m:getChannelId() == 'ch-9')\n"
        "assert(m:isInited() == false and m:hasUserCenter() == false)");
}

TEST_F(UserSystemTest, UrlsOpenThroughThePlatformWithOrWithoutAnImplementation) {
    host::ApplicationConfig config;
    config.headless = true;
    // Exists only within this test and records the URLs the manager passes on, in order.
    host::Application application(config, center);
    manager->openURL("https://example.com/help");
    manager->update("file:///etc/passwd");
    // Recorded both, opened neither: runs under test launch nothing, and only web URLs open.
    EXPECT_EQ(application.openedURLs(), (Strings{"https://example.com/help", "file:///etc/passwd"}));
    EXPECT_FALSE(host::UrlOpener::isOpenable("file:///etc/passwd"));

    // From here on impl dangles and the script's handlers are gone with the old manager. With the
    // class unregistered, the next getInstance() builds a manager whose implementation is null.
    UserSystemManager::destroyInstance();
    host::ClassRegistry::shared().remove(host::UserSystem::kClassName);
    manager = UserSystemManager::getInstance();
    EXPECT_EQ(manager->getImpl(), nullptr);
    manager->openURL("https://example.com/without");
    // With no implementation to ask, requests return and the getters give false or empty text, but
    // URLs still open, as they go through the application.
    manager->login();
    EXPECT_FALSE(manager->isInited());
    EXPECT_EQ(manager->getChannelId(), "");
    EXPECT_EQ(application.openedURLs().back(), "https://example.com/without");
}

TEST_F(UserSystemTest, NoSecretReachesTheLog) {
    // Both streams are captured before the launch, so that whatever is logged while the product
    // keys are handed over is searched too.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    launch();
    manager->login();
    manager->purchase(
        std::string("{\"orderId\": \"") + kGameOrder + "\", \"notifyURLDrovik\": \"" + kNotifyUrl + "\"}", 0);
    host::ChannelSdk::Answers answers = sdk.answers();
    // The purchase above succeeded; these two add the failing results, whose log lines could name
    // the order as well.
    for (int code : {-400, -401}) {
        answers.payError = code;
        sdk.setAnswers(answers);
        manager->purchase(std::string("{\"orderId\": \"") + kGameOrder + "\"}", 0);
    }
    manager->extraAPI(103, std::string("{\"token\": \"") + kToken + "\", \"uid\": \"" + kUserId + "\"}");
    manager->logout();
    const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    // These two lines show that the purchase and the login check did log something, as an empty
    // log would pass the search below without proving anything.
    EXPECT_NE(log.find("oru>>>充值成功数据"), std::string::npos) << log;
    EXPECT_NE(log.find("oru>>>二次登陆验证"), std::string::npos) << log;
    for (const char* secret :
         {kToken, kUserId, kChannelOrder, kGameOrder, kNotifyUrl, kProductKey, kProductCode})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

} // namespace
} // namespace gametest
