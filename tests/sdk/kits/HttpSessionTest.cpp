// The session package: transfers in parallel, each completion once, on the main queue;
// redirects asked of the caller's check hop by hop; requests on a slow peer cancelled.

#include <gtest/gtest.h>

#include "sdk/SdkTestSupport.h"

#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"
#include "support/TricklingPeer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using sdk::HttpSession;
using sdk::JsonValue;

namespace {

// "/slow" trickles a byte every 200 ms.
using SlowPeer = testsupport::TricklingPeer;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

host::HttpTransfer::Request requestFor(const std::string& url) {
    host::HttpTransfer::Request request;
    request.url = url;
    return request;
}

} // namespace

TEST(HttpSession, TransfersRunTogetherAndCompleteOnceEachOnTheMainQueue) {
    sdktest::sandbox();
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue("login/setTime")},
                                                                       {"delay", JsonValue(0.5)}})));
    HttpSession session(4);
    int completions = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        host::HttpTransfer::Request request;
        request.method = "POST";
        request.url = server.baseURL() + "login/setTime";
        request.caFile = sdktest::certificates().caFile;
        session.start(request, [&](const HttpSession::Reply& reply) {
            ++completions;
            EXPECT_TRUE(reply.answered);
        });
    }
    ASSERT_TRUE(session.waitForIdle(20.0));
    // Four half-second replies side by side, not one after another.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.9);
    EXPECT_EQ(session.inFlight(), 0);
    EXPECT_EQ(completions, 0) << "completions wait for the main queue";
    host::MainQueue::main().drain();
    EXPECT_EQ(completions, 4);
    host::MainQueue::main().drain();
    EXPECT_EQ(completions, 4);
}

TEST(HttpSession, ContentTypeOfTheLastAnswer) {
    const struct {
        std::vector<std::string> lines;
        const char* type;
    } cases[] = {
        {{"HTTP/1.1 200 OK\r\n", "Content-Type: Text/HTML; charset=utf-8\r\n"}, "text/html"},
        {{"HTTP/1.1 302 Found\r\n", "content-type: text/plain\r\n", "HTTP/1.1 200 OK\r\n"}, ""},
        {{"HTTP/1.1 200 OK\r\n", "X-Other: a\r\n", "CONTENT-TYPE:application/json\r\n"}, "application/json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpSession::contentTypeOf(c.lines), c.type);
}

// The redirect check hears whether the request it would let go on carries its body: a 307 or
// 308 sends a POST's body again, a 303, and a 301 or 302 after a POST, go on as a GET without
// it. A refused hop ends the request unanswered and nothing more is sent.
TEST(HttpSession, ARedirectCheckHearsWhetherTheNextRequestCarriesABody) {
    sdktest::sandbox();
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start());
    const struct {
        const char* method;
        const char* body;
        int status;
        bool carriesBody;
    } cases[] = {
        {"POST", "z=secret", 307, true},  {"POST", "z=secret", 308, true},  {"POST", "z=secret", 303, false},
        {"POST", "z=secret", 302, false}, {"POST", "z=secret", 301, false}, {"GET", "", 307, false},
        {"POST", "", 307, false},
    };
    HttpSession session(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " answered " + std::to_string(c.status));
        const std::string url = server.baseURL() + "Sdkhome/yzm";
        ASSERT_TRUE(
            server.control("next", JsonValue(JsonValue::Object{{"path", JsonValue("Sdkhome/yzm")},
                                                               {"status", JsonValue(c.status)},
                                                               {"location", JsonValue(url + "?again")},
                                                               {"reply", JsonValue(JsonValue::Object())}})));
        const size_t before = server.log().size();
        host::HttpTransfer::Request request;
        request.method = c.method;
        request.url = url;
        request.body = c.body;
        request.caFile = sdktest::certificates().caFile;
        std::vector<bool> asked;
        std::optional<HttpSession::Reply> reply;
        session.start(
            request, [&](const HttpSession::Reply& r) { reply = r; },
            [&](const std::string& from, const std::string& to, bool carriesBody, std::string* reason) {
                EXPECT_EQ(from, url);
                EXPECT_EQ(to, url + "?again");
                asked.push_back(carriesBody);
                *reason = "stopped here";
                return false;
            });
        ASSERT_TRUE(session.waitForIdle(20.0));
        host::MainQueue::main().drain();
        ASSERT_TRUE(reply);
        EXPECT_EQ(asked, std::vector<bool>{c.carriesBody});
        EXPECT_FALSE(reply->answered);
        EXPECT_NE(reply->error.find("not followed: stopped here"), std::string::npos) << reply->error;
        EXPECT_LE(server.log().size(), before + 1) << "only the first request reached the server";
    }
}

// Only 301, 302, 303, 307 and 308 send the request on. Another 3xx with a Location (multiple
// choices, not modified, use proxy, the unused 306) is itself the answer: the check is never
// asked and nothing more is sent.
TEST(HttpSession, OtherThreeHundredCodesAreAnswersNotRedirects) {
    sdktest::sandbox();
    sdktest::FakeAccountServer server;
    ASSERT_TRUE(server.start());
    HttpSession session(1);
    for (int status : {300, 304, 305, 306}) {
        SCOPED_TRACE("answered " + std::to_string(status));
        const std::string url = server.baseURL() + "Sdkhome/yzm";
        ASSERT_TRUE(server.control(
            "next",
            JsonValue(JsonValue::Object{{"path", JsonValue("Sdkhome/yzm")},
                                        {"status", JsonValue(status)},
                                        {"location", JsonValue(url + "?again")},
                                        {"reply", JsonValue(JsonValue::Object{{"a", JsonValue(1)}})}})));
        const size_t before = server.log().size();
        host::HttpTransfer::Request request;
        request.method = "GET";
        request.url = url;
        request.caFile = sdktest::certificates().caFile;
        bool asked = false;
        std::optional<HttpSession::Reply> reply;
        session.start(
            request, [&](const HttpSession::Reply& r) { reply = r; },
            [&](const std::string&, const std::string&, bool, std::string*) {
                asked = true;
                return true;
            });
        ASSERT_TRUE(session.waitForIdle(20.0));
        host::MainQueue::main().drain();
        ASSERT_TRUE(reply);
        EXPECT_FALSE(asked);
        EXPECT_TRUE(reply->answered) << reply->error;
        EXPECT_EQ(reply->status, status);
        if (status != 304) {
            EXPECT_EQ(reply->body, "{\"a\": 1}");
        }
        EXPECT_EQ(server.log().size(), before + 1);
    }
}

// A request on a peer that sends a byte now and then ends only when cancelled: the one under
// way and the one queued behind it end unanswered, each completing once; the session then
// serves later requests as before.
TEST(HttpSession, CancellingEndsRequestsOnASlowPeerAndLaterOnesRun) {
    SlowPeer peer(std::chrono::milliseconds(200));
    HttpSession session(1);
    std::vector<std::string> errors;
    for (int i = 0; i < 2; ++i)
        session.start(requestFor(peer.url("/slow")), [&](const HttpSession::Reply& reply) {
            EXPECT_FALSE(reply.answered);
            errors.push_back(reply.error);
        });
    ASSERT_TRUE(waitFor([&] { return peer.slowRequests() == 1; }));
    EXPECT_FALSE(session.waitForIdle(1.0)) << "no time-out ends it";

    const auto start = std::chrono::steady_clock::now();
    session.cancelAll();
    ASSERT_TRUE(session.waitForIdle(10.0));
    EXPECT_LT(secondsSince(start), 5.0);
    host::MainQueue::main().drain();
    EXPECT_EQ(errors, (std::vector<std::string>{"cancelled", "cancelled"}));
    EXPECT_EQ(peer.slowRequests(), 1) << "the queued request was never sent";

    std::optional<HttpSession::Reply> later;
    session.start(requestFor(peer.url("/fast")), [&](const HttpSession::Reply& reply) { later = reply; });
    ASSERT_TRUE(session.waitForIdle(10.0));
    host::MainQueue::main().drain();
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->answered) << later->error;
    EXPECT_EQ(later->body, "ok");
}

// The end of a session does not wait on a slow peer; a request started after it completes at
// once, unanswered, and is never sent.
TEST(HttpSession, AStoppedSessionWaitsOnNoPeerAndSendsNothingMore) {
    SlowPeer peer(std::chrono::milliseconds(200));
    std::vector<std::string> errors;
    const auto record = [&](const HttpSession::Reply& reply) { errors.push_back(reply.error); };
    {
        HttpSession session(2);
        session.start(requestFor(peer.url("/slow")), record);
        ASSERT_TRUE(waitFor([&] { return peer.slowRequests() == 1; }));
        const auto start = std::chrono::steady_clock::now();
        session.stop();
        EXPECT_LT(secondsSince(start), 5.0);
        session.start(requestFor(peer.url("/slow")), record);
    }
    host::MainQueue::main().drain();
    EXPECT_EQ(errors, (std::vector<std::string>{"cancelled", "cancelled"}));
    EXPECT_EQ(peer.slowRequests(), 1);

    const auto start = std::chrono::steady_clock::now();
    {
        HttpSession session(1);
        session.start(requestFor(peer.url("/slow")), record);
        ASSERT_TRUE(waitFor([&] { return peer.slowRequests() == 2; }));
    }
    EXPECT_LT(secondsSince(start), 5.0) << "the destructor stops the session";
    host::MainQueue::main().drain();
}

// Settling waits for what ends within the bound and cancels what outlasts it: a peer that sends
// a byte now and then costs one bound, and the next settle finds nothing left to wait on.
TEST(HttpSession, SettlingCancelsWhatOutlastsTheBound) {
    SlowPeer peer(std::chrono::milliseconds(200));
    HttpSession session(2);
    std::vector<std::string> replies;
    const auto record = [&](const HttpSession::Reply& reply) {
        replies.push_back(reply.answered ? reply.body : reply.error);
    };
    session.start(requestFor(peer.url("/slow")), record);
    ASSERT_TRUE(waitFor([&] { return peer.slowRequests() == 1; }));
    session.start(requestFor(peer.url("/fast")), record);

    const auto start = std::chrono::steady_clock::now();
    session.settle(1.0);
    EXPECT_EQ(session.inFlight(), 0);
    EXPECT_LT(secondsSince(start), 5.0);
    host::MainQueue::main().drain();
    EXPECT_EQ(replies, (std::vector<std::string>{"ok", "cancelled"}));

    const auto again = std::chrono::steady_clock::now();
    session.settle(10.0);
    EXPECT_LT(secondsSince(again), 1.0);
}
