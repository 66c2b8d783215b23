// The session package: transfers in parallel, each completion once, on the main queue.

#include "sdk/SdkTestSupport.h"

#include "sdk/kits/HttpSession.h"

#include "host/app/MainQueue.h"

#include <chrono>

using sdk::HttpSession;
using sdk::JsonValue;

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
