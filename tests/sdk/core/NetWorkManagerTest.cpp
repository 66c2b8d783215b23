// The codec client refuses to send a request whose body cannot be encoded; both clients
// follow redirects only where the first request could go; the fake server's log and error
// stream keep no secrets.

#include <gtest/gtest.h>

#include "sdk/SdkTestSupport.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/NetWorkManager.h"

#include "host/storage/Settings.h"
#include "support/TempFolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include "support/LoopbackListener.h"

using sdk::JsonValue;

TEST(NetWorkManager, ARequestThatCannotBeEncodedFailsInsteadOfGoingOutEmpty) {
    sdktest::sandbox();
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start());
    server.useFromSdk(sdktest::certificates().caFile);
    JsonValue request{JsonValue::Object{{"z", JsonValue(std::string("\xff\xfe not UTF-8"))}}};
    int successes = 0;
    int failures = 0;
    sdk::NetWorkManager::sharedInstance().PostCouponURL(
        "login/dologin", request, [&](const JsonValue&) { ++successes; },
        [&](const sdk::NetError&) { ++failures; });
    ASSERT_TRUE(sdktest::runUntil([&] { return successes + failures > 0; }));
    sdktest::runUntil([] { return false; }, 0.2);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(server.log().empty()) << "nothing reached the server";
}

namespace {

// A plain listener on 127.0.0.1 that only notes whether anything connected.
class PlainListener {
public:
    PlainListener() { _fd = testsupport::listenOnLoopback(&_port, 4); }
    ~PlainListener() {
        if (_fd >= 0)
            ::close(_fd);
    }
    int port() const { return _port; }
    bool connected() const {
        pollfd fd{_fd, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    }

private:
    int _fd = -1;
    int _port = 0;
};

} // namespace

TEST(AccountServer, ARedirectMayOnlyLeadWhereTheRequestCouldGo) {
    sdktest::sandbox();
    enum Plain { Refused, Allowed };
    enum Body { NoBody, WithBody };
    const char* const anotherHost = "another host";
    const char* const anotherPort = "another port";
    const char* const leavesTls = "the body would leave TLS";
    const char* const plainRefused =
        "plain http refused (set PyxServerAllowPlainHttp for a server without TLS)";
    const char* const notWeb = "not a web address";
    const struct {
        const char* from;
        const char* to;
        Body body;
        Plain plain;
        const char* refusal; // null: the hop is followed
    } cases[] = {
        // The same host in another case, the same port written or the scheme's own.
        {"https://Acct.example:8443/sdkapicoupon2/login/dologin", "https://ACCT.example:8443/a", WithBody,
         Refused, nullptr},
        {"https://acct.example/sdkapicoupon2/login/dologin", "https://acct.example:443/a", WithBody, Refused,
         nullptr},
        {"https://acct.example:443/sdkapicoupon2/login/dologin", "https://acct.example/a", WithBody, Refused,
         nullptr},
        {"https://acct.example:/x", "https://acct.example/a", WithBody, Refused, nullptr},
        {"http://acct.example/x", "http://acct.example:80/a", WithBody, Allowed, nullptr},
        {"https://[::1]:8443/x", "https://[::1]:8443/a", WithBody, Refused, nullptr},
        {"https://[::1]:443/x", "https://[::1]/a", WithBody, Refused, nullptr},
        {"https://[::1]/x", "https://[::1]:443/a", WithBody, Refused, nullptr},
        // The name with its root's trailing dot is the same name; two dots are not.
        {"https://acct.example/x", "https://acct.example./a", WithBody, Refused, nullptr},
        {"https://acct.example.:8443/x", "https://ACCT.example:8443/a", WithBody, Refused, nullptr},
        {"https://acct.example/x", "https://acct.example../a", WithBody, Refused, anotherHost},
        {"https://acct.example/x", "https://other.example./a", WithBody, Refused, anotherHost},
        // User information in the address that answered is not its host.
        {"https://user:pw@acct.example/x", "https://acct.example/a", WithBody, Refused, nullptr},
        {"https://acct.example:8443@other.example/x", "https://acct.example:8443/a", WithBody, Refused,
         anotherHost},
        // A scheme in any case.
        {"https://acct.example/x", "HTTPS://acct.example/a", WithBody, Refused, nullptr},
        {"https://acct.example:8443/x", "Http://acct.example:8443/a", NoBody, Allowed, nullptr},
        {"https://acct.example:8443/x", "HTTP://acct.example:8443/a", WithBody, Allowed, leavesTls},
        {"https://acct.example:8443/x", "HTTP://acct.example:8443/a", NoBody, Refused, plainRefused},
        // Another port on the same host is another service.
        {"https://Acct.example:8443/sdkapicoupon2/login/dologin", "https://ACCT.example:9443/a", WithBody,
         Refused, anotherPort},
        {"https://acct.example:8443/x", "https://acct.example/a", WithBody, Refused, anotherPort},
        {"https://acct.example/x", "https://acct.example:8443/a", NoBody, Refused, anotherPort},
        {"https://acct.example/x", "https://acct.example:80/a", WithBody, Refused, anotherPort},
        {"https://[::1]:8443/x", "https://[::1]/a", WithBody, Refused, anotherPort},
        {"https://acct.example/x", "https://acct.example:4x3/a", WithBody, Refused, anotherHost},
        {"https://acct.example/x", "https://acct.example:99999/a", WithBody, Refused, anotherHost},
        // Down to plain http on the same host and port: never with a body.
        {"https://acct.example:8443/x", "http://acct.example:8443/a", WithBody, Allowed, leavesTls},
        {"https://acct.example:8443/x", "http://acct.example:8443/a", NoBody, Allowed, nullptr},
        {"https://acct.example:8443/x", "http://acct.example:8443/a", NoBody, Refused, plainRefused},
        {"https://acct.example:8443/x", "http://acct.example:8443/a", WithBody, Refused, plainRefused},
        {"https://acct.example/x", "http://acct.example/a", NoBody, Allowed, anotherPort},
        // Up to TLS is fine where plain http was, and from http's own port to https's own.
        {"http://acct.example:8080/x", "https://acct.example:8080/a", WithBody, Allowed, nullptr},
        {"http://acct.example/x", "https://acct.example/a", WithBody, Allowed, nullptr},
        {"http://acct.example:80/x", "HTTPS://Acct.example:443/a", WithBody, Allowed, nullptr},
        {"http://[::1]:80/x", "https://[::1]/a", NoBody, Allowed, nullptr},
        {"http://acct.example/x", "https://acct.example:8443/a", WithBody, Allowed, anotherPort},
        {"http://acct.example:8080/x", "https://acct.example/a", WithBody, Allowed, anotherPort},
        {"http://acct.example/x", "https://other.example/a", WithBody, Allowed, anotherHost},
        // Other hosts and other schemes.
        {"https://acct.example/x", "https://other.example/a", WithBody, Refused, anotherHost},
        {"https://acct.example/x", "https://acct.example@other.example/", WithBody, Refused, anotherHost},
        {"https://acct.example/x", "https://acct.example.other.example/", WithBody, Refused, anotherHost},
        {"https://acct.example/x", "ftp://acct.example/", NoBody, Refused, notWeb},
    };
    for (const auto& c : cases) {
        if (c.plain == Allowed)
            host::Settings::standard().setBool(sdk::AccountServer::kAllowPlainHttpSetting, true);
        else
            host::Settings::standard().remove(sdk::AccountServer::kAllowPlainHttpSetting);
        std::string reason;
        EXPECT_EQ(sdk::AccountServer::mayRedirect(c.from, c.to, c.body == WithBody, &reason),
                  c.refusal == nullptr)
            << c.from << " to " << c.to << (c.body == WithBody ? " with a body" : " without a body")
            << (c.plain == Allowed ? ", plain http allowed" : "");
        EXPECT_EQ(reason, c.refusal ? c.refusal : "") << c.from << " to " << c.to;
    }
    host::Settings::standard().remove(sdk::AccountServer::kAllowPlainHttpSetting);
}

// Both clients against the fake server answering 307: to itself the request goes on with its
// body, a Location relative to the request resolved against it first and a scheme in any case;
// to plain http, another host or another server on another port of the same host it stops there
// and fails, and nothing is sent.
TEST(NetWorkManager, RedirectsAreFollowedOnlyToTheSameServerOverTls) {
    sdktest::sandbox();
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start());
    server.useFromSdk(sdktest::certificates().caFile);
    PlainListener plain;
    ASSERT_GT(plain.port(), 0);
    sdktest::FakeAccountServer otherPort;
    ASSERT_TRUE(otherPort.start());
    const std::string otherPortBase =
        "https://127.0.0.1:" + std::to_string(otherPort.port()) + "/sdkapicoupon2/";
    const std::string port = std::to_string(server.port());
    const std::string plainBase = "http://127.0.0.1:" + std::to_string(plain.port()) + "/sdkapicoupon2/";
    const std::string otherHost = "https://localhost:" + port + "/sdkapicoupon2/";
    ASSERT_TRUE(server.control("account", JsonValue(JsonValue::Object{{"name", JsonValue("redir")},
                                                                      {"password", JsonValue("pass1234")}})));

    enum class Client { Codec, Form };
    const struct {
        Client client;
        const char* path;
        std::string location;
        bool followed;
    } cases[] = {
        {Client::Codec, "login/dologin", server.baseURL() + "login/dologin", true},
        {Client::Codec, "login/dologin", plainBase + "login/dologin", false},
        {Client::Codec, "login/dologin", otherHost + "login/dologin", false},
        {Client::Codec, "login/dologin", otherPortBase + "login/dologin", false},
        {Client::Codec, "login/dologin", "dologin?again", true},
        {Client::Codec, "login/dologin", "/sdkapicoupon2/login/dologin", true},
        {Client::Codec, "login/dologin", "//localhost:" + port + "/sdkapicoupon2/login/dologin", false},
        {Client::Codec, "login/dologin", "HTTPS://127.0.0.1:" + port + "/sdkapicoupon2/login/dologin", true},
        {Client::Form, "Sdkhome/yzm", server.baseURL() + "Sdkhome/yzm", true},
        {Client::Form, "Sdkhome/yzm", plainBase + "Sdkhome/yzm", false},
        {Client::Form, "Sdkhome/yzm", otherPortBase + "Sdkhome/yzm", false},
        {Client::Form, "Sdkhome/yzm", "../Sdkhome/yzm?again", true},
    };
    for (const auto& c : cases) {
        const size_t before = server.log().size();
        ASSERT_TRUE(
            server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue(c.path)},
                                                               {"status", JsonValue(307)},
                                                               {"location", JsonValue(c.location)},
                                                               {"reply", JsonValue(JsonValue::Object())}})));
        std::optional<JsonValue> answer;
        std::optional<std::string> failure;
        const auto failed = [&](const sdk::NetError& error) { failure = error.description; };
        if (c.client == Client::Codec) {
            JsonValue request{JsonValue::Object{{"z", JsonValue("redir")}, {"b", JsonValue("pass1234")}}};
            sdk::NetWorkManager::sharedInstance().PostCouponURL(
                c.path, request, [&](const JsonValue& reply) { answer = reply; }, failed);
        } else {
            JsonValue request{JsonValue::Object{
                {"sj", JsonValue("13800138000")}, {"username", JsonValue("")}, {"type", JsonValue("8")}}};
            sdk::DovSdpNetTool::sharedTool().PostWithURLString(
                c.path, request, [&](const JsonValue& reply) { answer = reply; }, failed);
        }
        ASSERT_TRUE(sdktest::runUntil([&] { return answer || failure; })) << c.location;
        const std::vector<JsonValue> log = server.log();
        if (c.followed) {
            ASSERT_TRUE(answer) << c.location << ": " << failure.value_or("");
            EXPECT_EQ((c.client == Client::Codec ? (*answer)["z"] : (*answer)["a"]).intValue(), 1)
                << c.location;
            ASSERT_EQ(log.size(), before + 2) << c.location;
            EXPECT_EQ(log.back()["request"], log[before]["request"]) << "the body went along: " << c.location;
        } else {
            ASSERT_TRUE(failure) << c.location;
            EXPECT_NE(failure->find("not followed"), std::string::npos) << *failure;
            EXPECT_EQ(log.size(), before + 1) << c.location;
        }
    }
    EXPECT_FALSE(plain.connected()) << "nothing went out in the clear";
    EXPECT_TRUE(otherPort.log().empty()) << "no body went to the server on the other port";
}

// A request that goes on as a GET, after a 303 or after a 301 or 302 to a POST, leaves the
// headers that described its body behind with the body; one that keeps its body after a 307
// keeps them too.
TEST(NetWorkManager, ARedirectThatDropsTheBodyDropsTheHeadersAboutIt) {
    sdktest::sandbox();
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start());
    server.useFromSdk(sdktest::certificates().caFile);
    enum class Client { Codec, Form };
    const struct {
        Client client;
        int status;
    } cases[] = {
        {Client::Codec, 303}, {Client::Codec, 302}, {Client::Codec, 301}, {Client::Codec, 307},
        {Client::Form, 303},  {Client::Form, 302},  {Client::Form, 307},
    };
    for (const auto& c : cases) {
        const char* path = c.client == Client::Codec ? "login/dologin" : "Sdkhome/yzm";
        const std::string type =
            c.client == Client::Codec ? "text/html" : "application/x-www-form-urlencoded";
        SCOPED_TRACE(std::string(path) + " answered " + std::to_string(c.status));
        const size_t before = server.log().size();
        ASSERT_TRUE(server.control(
            "next", JsonValue(JsonValue::Object{{"path", JsonValue(path)},
                                                {"status", JsonValue(c.status)},
                                                {"location", JsonValue(server.baseURL() + path + "?again")},
                                                {"reply", JsonValue(JsonValue::Object())}})));
        ASSERT_TRUE(server.control(
            "next",
            JsonValue(JsonValue::Object{{"path", JsonValue(path)},
                                        {"reply", JsonValue(JsonValue::Object{{"z", JsonValue(1)}})}})));
        std::optional<JsonValue> answer;
        std::optional<std::string> failure;
        const auto failed = [&](const sdk::NetError& error) { failure = error.description; };
        if (c.client == Client::Codec)
            sdk::NetWorkManager::sharedInstance().PostCouponURL(
                path, JsonValue(JsonValue::Object{{"z", JsonValue("redir")}}),
                [&](const JsonValue& reply) { answer = reply; }, failed);
        else
            sdk::DovSdpNetTool::sharedTool().PostWithURLString(
                path, JsonValue(JsonValue::Object{{"sj", JsonValue("13800138000")}}),
                [&](const JsonValue& reply) { answer = reply; }, failed);
        ASSERT_TRUE(sdktest::runUntil([&] { return answer || failure; }));
        ASSERT_TRUE(answer) << failure.value_or("");
        EXPECT_EQ((*answer)["z"].intValue(), 1);
        const std::vector<JsonValue> log = server.log();
        ASSERT_EQ(log.size(), before + 2);
        EXPECT_EQ(log[before]["method"].text(), "POST");
        EXPECT_EQ(log[before]["contentType"].text(), type);
        const bool keepsBody = c.status == 307;
        EXPECT_EQ(log[before + 1]["method"].text(), keepsBody ? "POST" : "GET");
        EXPECT_EQ(log[before + 1]["contentType"].text(), keepsBody ? type : "");
    }
}

// The fake server's own log, as a demo run keeps it in its data folder: paths and keys stay,
// secret values do not; nor does an SMS code reach its error stream.
TEST(FakeAccountServer, ItsLogMasksSecretsAndItsErrorStreamHoldsNoSmsCode) {
    sdktest::sandbox();
    testsupport::TempFolder folder("fake-server-stderr");
    sdktest::FakeServerOptions options;
    options.logSecrets = false;
    options.errorFile = folder.path() + "/stderr";
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start(options));
    server.useFromSdk(sdktest::certificates().caFile);
    ASSERT_TRUE(
        server.control("sms", JsonValue(JsonValue::Object{{"phone", JsonValue("13800138000")},
                                                          {"code", JsonValue("secret-sms-975310")}})));

    const struct {
        const char* path;
        std::vector<const char*> secrets;
        std::vector<const char*> kept;
    } cases[] = {
        {"login/dologin", {"b"}, {"z"}},         {"login/register", {"b"}, {"z"}},
        {"Login/telregister", {"i"}, {"z"}},     {"Login/auto_login", {"tk"}, {"z"}},
        {"login/idcheck", {"id"}, {"r"}},        {"Sdkhome/forgetpassword", {"yzm", "password"}, {"phone"}},
        {"Sdkhome/bdtel", {"newcode"}, {"tel"}}, {"Sdkhome/jiebang", {"code"}, {"username"}},
    };
    int answered = 0;
    for (const auto& c : cases) {
        JsonValue request{JsonValue::Object()};
        for (const char* key : c.secrets)
            request.set(key, JsonValue(std::string("secret-") + c.path + "-" + key));
        for (const char* key : c.kept)
            request.set(key, JsonValue(std::string("kept-") + key));
        sdk::NetWorkManager::sharedInstance().PostCouponURL(
            c.path, request, [&](const JsonValue&) { ++answered; },
            [&](const sdk::NetError&) { ++answered; });
    }
    bool smsAnswered = false;
    sdk::DovSdpNetTool::sharedTool().PostWithURLString(
        "Sdkhome/yzm",
        JsonValue(JsonValue::Object{
            {"sj", JsonValue("13800138000")}, {"username", JsonValue("")}, {"type", JsonValue("8")}}),
        [&](const JsonValue&) { smsAnswered = true; }, [&](const sdk::NetError&) { smsAnswered = true; });
    ASSERT_TRUE(sdktest::runUntil([&] { return answered == int(std::size(cases)) && smsAnswered; }));

    std::ifstream logFile(server.logFile());
    const std::string logText((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logText.find("secret-"), std::string::npos) << logText;
    const std::vector<JsonValue> log = server.log();
    for (const auto& c : cases) {
        const auto entry = std::find_if(log.begin(), log.end(),
                                        [&](const JsonValue& e) { return e["path"].text() == c.path; });
        ASSERT_NE(entry, log.end()) << c.path;
        for (const char* key : c.secrets)
            EXPECT_EQ((*entry)["request"][key].text(), "***") << c.path << " " << key;
        for (const char* key : c.kept)
            EXPECT_EQ((*entry)["request"][key].text(), std::string("kept-") + key) << c.path;
    }
    std::ifstream errors(options.errorFile);
    const std::string errorText((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_NE(errorText.find("13800138000"), std::string::npos) << "the code was sent: " << errorText;
    EXPECT_EQ(errorText.find("secret-sms"), std::string::npos) << errorText;
}
