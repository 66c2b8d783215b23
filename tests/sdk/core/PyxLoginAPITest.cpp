// The login-side senders against the fake account server over verified TLS.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/GetNotice.h"
#include "sdk/core/LoginResult.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/RegisterResult.h"
#include "sdk/core/ShareVale.h"
#include "sdk/core/rzResult.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/storage/Settings.h"

#include <fstream>
#include <iterator>
#include <set>

using sdk::JsonValue;
using sdk::PyxLoginAPI;
using sdk::ShareVale;

namespace {

std::set<std::string> keysOf(const JsonValue& request) {
    std::set<std::string> keys;
    for (const auto& entry : request.object())
        keys.insert(entry.first);
    return keys;
}

// What one sender's callbacks saw.
struct Outcome {
    int calls = 0;
    bool succeeded = false;
    JsonValue message;
    JsonValue code;
    std::shared_ptr<sdk::PyxBaseResponse> model;
};

class PyxLoginAPITest : public ::testing::Test {
protected:
    sdktest::FakeAccountServer server;

    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        ShareVale& store = ShareVale::sharedInstance();
        store.setUserName(std::string("player"));
        store.setSubUserName(std::string("sub-1"));
        store.setLoginToken(std::nullopt);
        store.iosWapBoxUrl.reset();
    }

    // The request of the last logged call of `path`.
    JsonValue lastRequest(const std::string& path) {
        JsonValue found;
        for (const JsonValue& entry : server.log())
            if (entry["path"].text() == path)
                found = entry["request"];
        return found;
    }

    bool wait(const Outcome& outcome) {
        return sdktest::runUntil([&] { return outcome.calls > 0; });
    }

    static PyxLoginAPI::LoginSuccess loginSuccess(Outcome& o) {
        return [&o](std::shared_ptr<sdk::LoginResult> model) {
            ++o.calls;
            o.succeeded = true;
            o.model = model;
        };
    }
    static PyxLoginAPI::CodedFailure codedFailure(Outcome& o) {
        return [&o](const JsonValue& message, const JsonValue& code) {
            ++o.calls;
            o.message = message;
            o.code = code;
        };
    }
    static PyxLoginAPI::Failure failure(Outcome& o) {
        return [&o](const JsonValue& message) {
            ++o.calls;
            o.message = message;
        };
    }
};

} // namespace

TEST_F(PyxLoginAPITest, EachSenderSendsExactlyTheKeysOfItsRow) {
    ShareVale& store = ShareVale::sharedInstance();
    ASSERT_TRUE(server.control("account", JsonValue(JsonValue::Object{{"name", JsonValue("alice")},
                                                                      {"password", JsonValue("pw1")}})));
    ASSERT_TRUE(server.control("sms", JsonValue(JsonValue::Object{{"phone", JsonValue("13800000000")},
                                                                  {"code", JsonValue("246810")}})));
    Outcome login, phone, token, reg, sms, realName, notice, role;
    PyxLoginAPI::LonginWithUsername(std::string("alice"), std::string("pw1"), loginSuccess(login),
                                    codedFailure(login));
    ASSERT_TRUE(wait(login));
    PyxLoginAPI::doPhoneYzmLoginWithNumber(std::string("13800000000"), std::string("246810"),
                                           loginSuccess(phone), codedFailure(phone));
    ASSERT_TRUE(wait(phone));
    // The token login goes out as the phone account that got the token.
    store.setUserName(std::string("13800000000"));
    PyxLoginAPI::doNoPwdLoginWithSuccess(loginSuccess(token), codedFailure(token));
    PyxLoginAPI::registerNewWithUsername(
        std::string("newbie"), std::string("pw2"),
        [&](std::shared_ptr<sdk::RegisterResult> model) {
            ++reg.calls;
            reg.succeeded = true;
            reg.model = model;
        },
        failure(reg));
    PyxLoginAPI::getSdkCodeWithNumber(
        std::string("13900000000"), std::string(""), std::string("8"),
        [&](std::shared_ptr<sdk::PyxBaseResponse> model) {
            ++sms.calls;
            sms.succeeded = true;
            sms.model = model;
        },
        failure(sms));
    PyxLoginAPI::postRealNameToServerWithRealName(
        std::string("张三"), std::string("110101199001011234"),
        [&](std::shared_ptr<sdk::rzResult> model) {
            ++realName.calls;
            realName.succeeded = true;
            realName.model = model;
        },
        failure(realName));
    PyxLoginAPI::GetNoticeWithSuccess(
        [&](std::shared_ptr<sdk::GetNotice> model) {
            ++notice.calls;
            notice.succeeded = true;
            notice.model = model;
        },
        codedFailure(notice));
    JsonValue info{JsonValue::Object{{"roleId", JsonValue("r1")},
                                     {"roleName", JsonValue("hero")},
                                     {"roleLevel", JsonValue("10")},
                                     {"zoneId", JsonValue("z1")},
                                     {"zoneName", JsonValue("north")}}};
    PyxLoginAPI::SetRoleInfoWithInfoDic(
        info,
        [&] {
            ++role.calls;
            role.succeeded = true;
        },
        failure(role));
    ASSERT_TRUE(sdktest::runUntil([&] {
        return token.calls && reg.calls && sms.calls && realName.calls && notice.calls && role.calls;
    }));
    for (const Outcome* o : {&login, &phone, &token, &reg, &sms, &realName, &notice, &role}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_TRUE(o->succeeded) << o->message.textForm();
    }
    EXPECT_EQ(std::static_pointer_cast<sdk::LoginResult>(login.model)->userName.text(), "alice");
    EXPECT_EQ(store.iosWapBoxUrl, "https://box.example/home");
    EXPECT_EQ(sms.model->mesage.text(), "验证码已发送");
    EXPECT_EQ(std::static_pointer_cast<sdk::GetNotice>(notice.model)->status.text(), "2");
    // The token login sent the phone login's token and stored the new one it was given.
    const std::string sentToken = lastRequest("Login/auto_login")["tk"].text();
    EXPECT_FALSE(sentToken.empty());
    EXPECT_TRUE(store.loginToken());
    EXPECT_NE(store.loginToken(), sentToken);

    PyxLoginAPI::LonginOutSendToService();
    Outcome beat;
    PyxLoginAPI::doUploadUserOlineTimeBlock([&](const JsonValue&) { ++beat.calls; });
    ASSERT_TRUE(sdktest::runUntil(
        [&] { return lastRequest("login/setTime").isPresent() && store.userName() == std::string(); }));
    EXPECT_EQ(beat.calls, 0);

    using Keys = std::set<std::string>;
    const std::pair<const char*, Keys> rows[] = {
        {"login/dologin", {"z", "b", "c", "d", "e", "f", "x"}},
        {"login/register", {"z", "b", "c", "d", "e", "f", "x", "h"}},
        {"Login/telregister", {"z", "c", "d", "e", "f", "x", "h", "i"}},
        {"Login/auto_login", {"z", "b", "c", "d", "e", "f", "x", "tk"}},
        {"Sdkhome/yzm", {"sj", "username", "type"}},
        {"login/idcheck", {"id", "r", "i", "g"}},
        {"Sdkmsg/getmsg", {"z", "b", "c"}},
        {"User/setRole", {"z", "b", "c", "d", "e", "f", "x", "i", "xh"}}, // no "ext", no "h"
        {"login/logout", {"z", "b", "c", "e", "f", "h", "d"}},
        {"login/setTime", {"n", "g"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(keysOf(lastRequest(row.first)), row.second) << row.first;
    const std::string advertising = host::DeviceIdentifiers::advertising(host::Settings::standard());
    EXPECT_TRUE(host::DeviceIdentifiers::isUuid(advertising));
    EXPECT_EQ(lastRequest("login/dologin")["e"].text(), advertising);
    EXPECT_EQ(lastRequest("login/logout")["d"].text(), advertising);
    EXPECT_EQ(lastRequest("login/dologin")["c"].text(), "3");
    EXPECT_EQ(lastRequest("login/dologin")["d"].text(), "77");
    EXPECT_EQ(lastRequest("login/dologin")["f"].text(), "agent-9");
    EXPECT_EQ(lastRequest("login/idcheck")["id"].text(), "110101199001011234");
    EXPECT_EQ(lastRequest("User/setRole")["xh"].text(), "sub-1");
    EXPECT_EQ(lastRequest("Sdkhome/yzm")["username"].text(), "");
}

TEST_F(PyxLoginAPITest, StatusReadingsDecideBetweenSuccessAndRefusal) {
    const std::pair<JsonValue, bool> statuses[] = {
        {JsonValue("1"), true}, {JsonValue(1), true}, {JsonValue(0), false},
        {JsonValue(-1), false}, {JsonValue(), false},
    };
    for (const auto& status : statuses) {
        JsonValue reply{JsonValue::Object{{"x", JsonValue("refused")}, {"b", JsonValue("alice")}}};
        reply.set("z", status.first);
        ASSERT_TRUE(server.control(
            "next", JsonValue(JsonValue::Object{{"path", JsonValue("login/dologin")}, {"reply", reply}})));
        Outcome o;
        PyxLoginAPI::LonginWithUsername(std::string("alice"), std::string("x"), loginSuccess(o),
                                        codedFailure(o));
        ASSERT_TRUE(wait(o));
        EXPECT_EQ(o.succeeded, status.second) << status.first.textForm();
        if (!status.second) {
            EXPECT_EQ(o.message.text(), "refused");
            EXPECT_EQ(o.code, status.first);
        }
    }
}

TEST_F(PyxLoginAPITest, HeartbeatLimitAccountListAndSlowLogout) {
    ASSERT_TRUE(server.control(
        "next", JsonValue(JsonValue::Object{
                    {"path", JsonValue("login/setTime")},
                    {"reply", JsonValue(JsonValue::Object{{"z", JsonValue(-2)},
                                                          {"b", JsonValue("今日已达上限")}})}})));
    std::vector<JsonValue> limits;
    PyxLoginAPI::doUploadUserOlineTimeBlock([&](const JsonValue& limit) { limits.push_back(limit); });
    ASSERT_TRUE(sdktest::runUntil([&] { return !limits.empty(); }));
    sdktest::runUntil([] { return false; }, 0.2);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].text(), "今日已达上限");

    host::Settings::standard().remove(PyxLoginAPI::kAccountsKey);
    PyxLoginAPI::userLoginInfoWriteToLocal(std::string("A"), std::string("a-old"));
    PyxLoginAPI::userLoginInfoWriteToLocal(std::string("B"), std::string("b"));
    PyxLoginAPI::userLoginInfoWriteToLocal(std::string("A"), std::string("a-new-Secret"));
    const std::vector<std::pair<std::string, std::string>> expected = {{"B", "b"}, {"A", "a-new-Secret"}};
    EXPECT_EQ(PyxLoginAPI::localAccounts(), expected);
    host::Settings::standard().flush();
    std::ifstream in(host::Settings::standard().file());
    const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk.find("a-new-Secret"), std::string::npos);

    // A logout whose reply comes after the next login leaves the new name alone.
    ShareVale& store = ShareVale::sharedInstance();
    ASSERT_TRUE(server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue("login/logout")},
                                                                   {"delay", JsonValue(0.5)}})));
    store.setUserName(std::string("old"));
    PyxLoginAPI::LonginOutSendToService();
    store.setUserName(std::string("new"));
    ASSERT_TRUE(sdktest::runUntil([&] { return lastRequest("login/logout").isPresent(); }));
    sdktest::runUntil([] { return false; }, 1.0);
    EXPECT_EQ(store.userName(), "new");
}
