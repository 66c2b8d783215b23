// The login-side senders against the fake account server over verified TLS.

#include <gtest/gtest.h>

#include "sdk/SdkTestSupport.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/DecodeGzipBase64.h"
#include "sdk/core/DovNetTool.h"
#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/GetNotice.h"
#include "sdk/core/GzipUtility.h"
#include "sdk/core/LoginResult.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/RegisterResult.h"
#include "sdk/core/ShareVale.h"
#include "sdk/core/rzResult.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/storage/Settings.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

using sdk::JsonValue;
using sdk::PyxLoginAPI;
using sdk::ShareVale;

namespace {

// Drops values and order, so two requests compare equal when they carry the same key names. Values
// are checked separately where a test cares about them.
std::set<std::string> keysOf(const JsonValue& request) {
    std::set<std::string> keys;
    for (const auto& entry : request.object())
        keys.insert(entry.first);
    return keys;
}

// What one sender's callbacks saw.
struct Outcome {
    // A count rather than a flag, so that a sender that calls back twice, or calls both its
    // success and its failure, shows up as 2.
    int calls = 0;
    bool succeeded = false;
    JsonValue message;
    // Set by the coded failure alone. After a success or a plain failure it keeps its default
    // value.
    JsonValue code;
    std::shared_ptr<sdk::PyxBaseResponse> model;
};

// GoogleTest builds a new fixture for each test, so the server and its log start fresh, while
// ShareVale is a singleton that lives as long as the process. SetUp therefore puts its fields back
// by hand. A test that sets another field of the store must have that field reset here too.
class PyxLoginAPITest : public ::testing::Test {
protected:
    sdktest::FakeAccountServer server;

    // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so no test runs
    // against a server that did not start. The server has to be running before the SDK is pointed
    // at it.
    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        ShareVale& store = ShareVale::sharedInstance();
        store.setUserName(std::string("player"));
        store.setSubUserName(std::string("sub-1"));
        // With no token and no box URL at the start, whatever a test later finds in these two
        // fields was stored during that test.
        store.setLoginToken(std::nullopt);
        store.iosWapBoxUrl.reset();
        // Read from the bundle again, whatever an earlier test of the process set.
        store.setAppID(std::nullopt);
        store.setGameID(std::nullopt);
        store.setAppKey(std::nullopt);
        store.setChanelid(std::nullopt);
        store.setPhoneType(std::nullopt);
        store.setVersion(std::nullopt);
    }

    // The request of the last logged call of `path`.
    JsonValue lastRequest(const std::string& path) {
        // The loop runs on after a match, so a later entry replaces an earlier one. If the path
        // was not called, the default value comes back, which callers detect with isPresent(). The
        // comparison is exact: "Login/" and "login/" are different paths here.
        JsonValue found;
        for (const JsonValue& entry : server.log())
            if (entry["path"].text() == path)
                found = entry["request"];
        return found;
    }

    // Returns at the first callback, so a second one that comes later goes unnoticed unless the
    // test keeps the loop running for a while. The result is false when the time runs out, so it
    // has to be checked.
    bool wait(const Outcome& outcome) {
        return sdktest::runUntil([&] { return outcome.calls > 0; });
    }

    // The callback keeps a reference to the Outcome and not a copy. The Outcome must therefore
    // live until the sender has called back, which is why tests wait before it leaves scope.
    static PyxLoginAPI::LoginSuccess loginSuccess(Outcome& o) {
        return [&o](std::shared_ptr<sdk::LoginResult> model) {
            ++o.calls;
            o.succeeded = true;
            o.model = model;
        };
    }
    // Leaves `succeeded` at false, so a test can tell a refusal from a success by that flag once
    // `calls` is above zero.
    static PyxLoginAPI::CodedFailure codedFailure(Outcome& o) {
        return [&o](const JsonValue& message, const JsonValue& code) {
            ++o.calls;
            o.message = message;
            o.code = code;
        };
    }
    // For the senders whose failure callback takes a message and no code: registration, SMS code,
    // real name and role.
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
    // The server must know this account and the SMS code before the two logins below use them, so
    // both orders come first.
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
    // The phone login has to finish before the token login starts, because the token login sends
    // the token that this one stores.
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
    // The empty second argument is deliberate: the key "username" must still be sent, with an
    // empty value. The key table and the last check of this test look at both halves of that.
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
    // These six senders run side by side, and their replies may come in any order, so the test
    // waits for the whole group at once.
    ASSERT_TRUE(sdktest::runUntil([&] {
        return token.calls && reg.calls && sms.calls && realName.calls && notice.calls && role.calls;
    }));
    // The message is printed on failure because it holds the reason the server or the client gave
    // for refusing.
    for (const Outcome* o : {&login, &phone, &token, &reg, &sms, &realName, &notice, &role}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_TRUE(o->succeeded) << o->message.textForm();
    }
    // The model is kept as a pointer to the base class. The static cast is valid because the
    // callback that filled this Outcome stored a LoginResult; casting another Outcome's model this
    // way would be undefined behaviour.
    EXPECT_EQ(std::static_pointer_cast<sdk::LoginResult>(login.model)->userName.text(), "alice");
    EXPECT_EQ(store.iosWapBoxUrl, "https://box.example/home");
    EXPECT_EQ(sms.model->mesage.text(), "验证码已发送");
    EXPECT_EQ(std::static_pointer_cast<sdk::GetNotice>(notice.model)->status.text(), "2");
    // The token login sent the phone login's token and stored the new one it was given.
    const std::string sentToken = lastRequest("Login/auto_login")["tk"].text();
    EXPECT_FALSE(sentToken.empty());
    EXPECT_TRUE(store.loginToken());
    EXPECT_NE(store.loginToken(), sentToken);

    // Logout comes after the other senders have finished because it empties the stored user name.
    PyxLoginAPI::LonginOutSendToService();
    Outcome beat;
    PyxLoginAPI::doUploadUserOlineTimeBlock([&](const JsonValue&) { ++beat.calls; });
    // The heartbeat makes no callback for an ordinary reply, so its logged request is the sign
    // that it was sent. The name was "13800000000" before, so an empty name shows that the logout
    // has been handled.
    ASSERT_TRUE(sdktest::runUntil(
        [&] { return lastRequest("login/setTime").isPresent() && store.userName() == std::string(); }));
    EXPECT_EQ(beat.calls, 0);

    using Keys = std::set<std::string>;
    // Whole sets are compared, so an extra key fails as surely as a missing one. For example,
    // "Login/telregister" has no "b" although "login/dologin" does. Changing what a sender sends
    // means changing its row here.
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
    // The advertising identifier travels under "e" at login but under "d" at logout, while "d" at
    // login holds "77". A key letter therefore has no fixed meaning across requests.
    EXPECT_EQ(lastRequest("login/logout")["d"].text(), advertising);
    EXPECT_EQ(lastRequest("login/dologin")["c"].text(), "3");
    EXPECT_EQ(lastRequest("login/dologin")["d"].text(), "77");
    EXPECT_EQ(lastRequest("login/dologin")["f"].text(), "agent-9");
    EXPECT_EQ(lastRequest("login/idcheck")["id"].text(), "110101199001011234");
    // This value is not in the role dictionary passed above. It comes from the sub-user name that
    // SetUp put in the store.
    EXPECT_EQ(lastRequest("User/setRole")["xh"].text(), "sub-1");
    EXPECT_EQ(lastRequest("Sdkhome/yzm")["username"].text(), "");
}

TEST_F(PyxLoginAPITest, StatusReadingsDecideBetweenSuccessAndRefusal) {
    // The text "1" and the number 1 both mean success; 0, -1 and an absent status are refusals.
    // With -1, for example, the failure callback gets "refused" from "x" as its message and -1 as
    // its code.
    const std::pair<JsonValue, bool> statuses[] = {
        {JsonValue("1"), true}, {JsonValue(1), true}, {JsonValue(0), false},
        {JsonValue(-1), false}, {JsonValue(), false},
    };
    for (const auto& status : statuses) {
        JsonValue reply{JsonValue::Object{{"x", JsonValue("refused")}, {"b", JsonValue("alice")}}};
        reply.set("z", status.first);
        // The prepared answer must reach the server before the login is sent, and it is ordered
        // afresh for each status.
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
    // A list rather than a single value, so that a repeated callback is counted. The status -2
    // makes the heartbeat report the text under "b".
    std::vector<JsonValue> limits;
    PyxLoginAPI::doUploadUserOlineTimeBlock([&](const JsonValue& limit) { limits.push_back(limit); });
    ASSERT_TRUE(sdktest::runUntil([&] { return !limits.empty(); }));
    // The condition is never true, so this simply keeps the event loop running for 0.2 seconds and
    // gives a second callback time to appear. The same idiom is used in the tests below.
    sdktest::runUntil([] { return false; }, 0.2);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].text(), "今日已达上限");

    host::Settings::standard().remove(PyxLoginAPI::kAccountsKey);
    PyxLoginAPI::userLoginInfoWriteToLocal(std::string("A"), std::string("a-old"));
    PyxLoginAPI::userLoginInfoWriteToLocal(std::string("B"), std::string("b"));
    PyxLoginAPI::userLoginInfoWriteToLocal(std::string("A"), std::string("a-new-Secret"));
    // Saving a known name again replaces its entry and moves it to the end. The list goes from A,
    // to A and B, to B and A, and the old password of A is gone.
    const std::vector<std::pair<std::string, std::string>> expected = {{"B", "b"}, {"A", "a-new-Secret"}};
    EXPECT_EQ(PyxLoginAPI::localAccounts(), expected);
    // The file is read directly below, so pending settings have to be written out first.
    host::Settings::standard().flush();
    std::ifstream in(host::Settings::standard().file());
    const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk.find("a-new-Secret"), std::string::npos);

    // A logout whose reply comes after the next login leaves the new name alone.
    ShareVale& store = ShareVale::sharedInstance();
    ASSERT_TRUE(server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue("login/logout")},
                                                                   {"delay", JsonValue(0.5)}})));
    // The logout is sent while the name is "old", and the name changes before the event loop runs
    // again, so the delayed reply meets a different user.
    store.setUserName(std::string("old"));
    PyxLoginAPI::LonginOutSendToService();
    store.setUserName(std::string("new"));
    ASSERT_TRUE(sdktest::runUntil([&] { return lastRequest("login/logout").isPresent(); }));
    // One second is longer than the 0.5 second delay, so the logout's reply has come in by the
    // time the name is checked.
    sdktest::runUntil([] { return false; }, 1.0);
    EXPECT_EQ(store.userName(), "new");
}

namespace {

// The encoder breaks its output into lines. CR and LF are not in the base64 alphabet, so removing
// them gives one unbroken string without losing data.
std::string base64Of(const std::string& bytes) {
    std::string line;
    for (char c : sdk::DecodeGzipBase64::base64Lines(bytes))
        if (c != '\r' && c != '\n')
            line += c;
    return line;
}

// Builds a reply body in the server's codec from the inside out: JSON to base64, scrambled with
// the test table, one extra character at each end, then gzip. The result of gzipData is
// dereferenced directly, so compression is assumed to succeed.
std::string scrambledReply(const std::string& json) {
    return *sdk::GzipUtility::gzipData(
        "x" + sdk::DecodeGzipBase64::scramble(base64Of(json), sdktest::kTestTable) + "y");
}

} // namespace

TEST_F(PyxLoginAPITest, BadAnswersGiveTheClientFailureOnceAndChangeNothing) {
    ShareVale& store = ShareVale::sharedInstance();
    // These values differ from the "new" ones in the reply below, so a login that stored anything
    // from a bad answer would be noticed.
    store.setLoginToken(std::string("kept-token"));
    store.iosWapBoxUrl = std::string("kept-url");
    const std::string good = scrambledReply(R"({"z":1,"tk":"new","url":"new"})");
    // Keeps the table's length but moves its characters by one place, as "abc" would become "bcZ".
    const std::string otherTable = std::string(sdktest::kTestTable).substr(1) + "Z";
    struct Case {
        const char* name;
        JsonValue order;
    };
    // Each order breaks one layer of the answer. "raw" bodies are given in base64 because gzip
    // bytes cannot stand as text in a JSON order. The malformed JSON is correctly scrambled and
    // compressed, so its fault lies in the JSON itself; the cut gzip is half of an otherwise good
    // reply.
    const Case cases[] = {
        {"another key table",
         JsonValue(JsonValue::Object{{"reply", JsonValue(JsonValue::Object{{"z", JsonValue(1)}})},
                                     {"table", JsonValue(otherTable)}})},
        {"malformed JSON",
         JsonValue(JsonValue::Object{{"raw", JsonValue(base64Of(scrambledReply("{\"z\":1,")))}})},
        {"gzip cut short",
         JsonValue(JsonValue::Object{{"raw", JsonValue(base64Of(good.substr(0, good.size() / 2)))}})},
        {"body cut mid-transfer", JsonValue(JsonValue::Object{{"cut", JsonValue(true)}})},
        {"HTTP 500 with a page",
         JsonValue(JsonValue::Object{
             {"status", JsonValue(500)},
             {"raw", JsonValue(base64Of("<html><body>Internal Server Error</body></html>"))}})},
        {"empty body", JsonValue(JsonValue::Object{{"raw", JsonValue("")}})},
        {"a JSON array", JsonValue(JsonValue::Object{{"reply", JsonValue(JsonValue::Array{JsonValue(1)})}})},
    };
    for (const Case& c : cases) {
        // The shared cases leave out the path, so it is added to a copy before the order is sent.
        JsonValue order = c.order;
        order.set("path", JsonValue("Login/telregister"));
        ASSERT_TRUE(server.control("next", order)) << c.name;
        Outcome o;
        PyxLoginAPI::doPhoneYzmLoginWithNumber(std::string("13800000001"), std::string("1"), loginSuccess(o),
                                               codedFailure(o));
        ASSERT_TRUE(wait(o)) << c.name;
        sdktest::runUntil([] { return false; }, 0.1);
        EXPECT_EQ(o.calls, 1) << c.name;
        EXPECT_FALSE(o.succeeded) << c.name;
        EXPECT_EQ(o.message.text(), "服务器错误") << c.name;
        // The code is the client's own and not the HTTP status: the case that answers with HTTP
        // 500 gives "501" as well.
        EXPECT_EQ(o.code.text(), "501") << c.name;
        EXPECT_EQ(store.loginToken(), "kept-token") << c.name;
        EXPECT_EQ(store.iosWapBoxUrl, "kept-url") << c.name;
    }

    // The token login says it could not connect.
    ASSERT_TRUE(server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue("Login/auto_login")},
                                                                   {"raw", JsonValue("")}})));
    Outcome tokenLogin;
    PyxLoginAPI::doNoPwdLoginWithSuccess(loginSuccess(tokenLogin), codedFailure(tokenLogin));
    ASSERT_TRUE(wait(tokenLogin));
    EXPECT_EQ(tokenLogin.message.text(), "无法连接服务器");
    EXPECT_EQ(tokenLogin.code.text(), "501");

    // HTTP 500 with a codec body is still the server's answer.
    ASSERT_TRUE(server.control(
        "next",
        JsonValue(JsonValue::Object{{"path", JsonValue("Sdkmsg/getmsg")},
                                    {"status", JsonValue(500)},
                                    {"reply", JsonValue(JsonValue::Object{{"code", JsonValue(1)}})}})));
    Outcome notice;
    PyxLoginAPI::GetNoticeWithSuccess(
        [&](std::shared_ptr<sdk::GetNotice>) {
            ++notice.calls;
            notice.succeeded = true;
        },
        codedFailure(notice));
    ASSERT_TRUE(wait(notice));
    // The body decides here, not the status line. The HTML page above failed with the same HTTP
    // 500 because it was not in the codec.
    EXPECT_TRUE(notice.succeeded);

    // The form client fails on HTTP 500 and on replies that are not JSON, with its log line.
    const JsonValue formCases[] = {
        JsonValue(JsonValue::Object{{"status", JsonValue(500)}}),
        JsonValue(JsonValue::Object{{"raw", JsonValue(base64Of("<html>ok</html>"))},
                                    {"contentType", JsonValue("text/html")}}),
    };
    for (const JsonValue& formCase : formCases) {
        JsonValue order = formCase;
        order.set("path", JsonValue("Sdkhome/yzm"));
        ASSERT_TRUE(server.control("next", order));
        Outcome sms;
        testing::internal::CaptureStderr();
        PyxLoginAPI::getSdkCodeWithNumber(
            std::string("1"), std::string(""), std::string("8"),
            [&](std::shared_ptr<sdk::PyxBaseResponse>) {
                ++sms.calls;
                sms.succeeded = true;
            },
            failure(sms));
        // The result is kept so that the capture can be ended before anything asserts. A fatal
        // assertion returns from the test, and GoogleTest aborts if a second capture starts while
        // one is still open.
        const bool ended = wait(sms);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_FALSE(sms.succeeded);
        EXPECT_EQ(sms.message.text(), "服务器错误");
        EXPECT_NE(log.find("error = "), std::string::npos);
    }
}

TEST_F(PyxLoginAPITest, UntrustedRefusedAndPlainServersFailAsTheClient) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    sdktest::FakeAccountServer& running = server;
    // The changes are stored as functions because each one must be applied just before its own
    // login, after the loop has put the fixture's normal setup back.
    const Case cases[] = {
        {"a CA the client does not trust", [&] { running.useFromSdk(sdktest::certificates().otherCaFile); }},
        {"refused connection",
         [&] {
             host::Settings::standard().setString(sdk::AccountServer::kBaseURLSetting,
                                                  "https://127.0.0.1:1/x/");
         }},
        {"plain http",
         [&] {
             host::Settings::standard().setString(sdk::AccountServer::kBaseURLSetting,
                                                  "http://127.0.0.1:" + std::to_string(running.port()) +
                                                      "/x/");
         }},
    };
    for (const Case& c : cases) {
        // Starts each case from the working setup, so that the settings changed by one case do not
        // carry over into the next.
        server.useFromSdk(sdktest::certificates().caFile);
        c.arrange();
        Outcome o;
        PyxLoginAPI::LonginWithUsername(std::string("alice"), std::string("pw"), loginSuccess(o),
                                        codedFailure(o));
        ASSERT_TRUE(wait(o)) << c.name;
        sdktest::runUntil([] { return false; }, 0.1);
        EXPECT_EQ(o.calls, 1) << c.name;
        EXPECT_EQ(o.message.text(), "服务器错误") << c.name;
        EXPECT_EQ(o.code.text(), "501") << c.name;
    }
    server.useFromSdk(sdktest::certificates().caFile);
    // This test gives the server no orders and its log started empty, so an entry here would have
    // to come from one of the three logins.
    EXPECT_TRUE(server.log().empty()) << "no request reached the server";
}

TEST_F(PyxLoginAPITest, StalledServerEndsAtTheTenSecondLimit) {
    // The 15 second delay is longer than the client's limit, so the client has to give up by
    // itself before a reply is sent.
    ASSERT_TRUE(server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue("login/dologin")},
                                                                   {"delay", JsonValue(15)}})));
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    PyxLoginAPI::LonginWithUsername(std::string("alice"), std::string("pw"), loginSuccess(o),
                                    codedFailure(o));
    // The wait is longer than both the client's limit and the server's delay, so a wrong limit
    // shows up in the time checks below and not merely as a wait that ran out.
    ASSERT_TRUE(sdktest::runUntil([&] { return o.calls > 0; }, 30.0));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound leaves some room for timer accuracy. The upper bound stays under 15 seconds,
    // so the server's late reply cannot be what ended the login.
    EXPECT_GE(waited, 9.5);
    EXPECT_LT(waited, 14.0);
    EXPECT_EQ(o.message.text(), "服务器错误");
}

TEST(DovSdpNetTool, FormFieldsAndAnUnknownMethod) {
    sdktest::sandbox();
    JsonValue fields{
        JsonValue::Object{{"type", JsonValue("8")}, {"sj", JsonValue("a b&c=d/é")}, {"n", JsonValue(5)}}};
    // Fields come out in key order, not in the order given, and the number 5 is written as plain
    // text. A space becomes %20 and not a plus sign, "&" and "=" are escaped, "/" stays, and "é"
    // becomes its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(sdk::DovSdpNetTool::formEncode(fields), "n=5&sj=a%20b%26c%3Dd/%C3%A9&type=8");

    int calls = 0;
    sdk::NetError seen;
    // The 2 is a method the tool does not know. The error text must mention the method, which sets
    // this failure apart from a connection error for the same address.
    sdk::DovSdpNetTool::sharedTool().requestWithURLString(
        "https://127.0.0.1:1/", fields, 2, [&](const JsonValue&) { ++calls; },
        [&](const sdk::NetError& error) {
            ++calls;
            seen = error;
        });
    ASSERT_TRUE(sdktest::runUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_NE(seen.description.find("method"), std::string::npos);
}

TEST_F(PyxLoginAPITest, DovNetToolReadsPlainRepliesWithTheLatestCallbacks) {
    // Compressed JSON without the scrambling or the extra characters, which this tool is expected
    // to read as well.
    const std::string plain = base64Of(*sdk::GzipUtility::gzipData(std::string(R"({"z":1})")));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue("login/setTime")},
                                                                       {"raw", JsonValue(plain)}})));
    int first = 0;
    std::vector<JsonValue> second;
    sdk::DovNetTool& tool = sdk::DovNetTool::sharedInstance();
    // Both callbacks raise the same counter, so it stays at zero only if neither the success nor
    // the failure of this first request is used.
    tool.POST(
        server.baseURL() + "login/setTime", JsonValue(JsonValue::Object()),
        [&](const JsonValue&) { ++first; }, [&](const sdk::NetError&) { ++first; });
    // The shared tool keeps one pair of callbacks, and this call replaces the first pair before
    // the event loop has delivered a reply. Both replies therefore arrive here, which is why the
    // wait is for two entries.
    tool.POST(
        server.baseURL() + "login/setTime", JsonValue(JsonValue::Object()),
        [&](const JsonValue& reply) { second.push_back(reply); }, [](const sdk::NetError&) {});
    ASSERT_TRUE(sdktest::runUntil([&] { return second.size() == 2; }));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second[0]["z"].intValue(), 1);
    // The callbacks given to the tool refer to local variables of this test, so the shared
    // instance is dropped before they go out of scope.
    sdk::DovNetTool::distroyInstance();
}
