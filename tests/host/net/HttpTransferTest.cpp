// The one transfer of the program: answers, its size limit and its silence limit, against
// a one-shot server on 127.0.0.1.

#include "host/net/HttpTransfer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include "support/LoopbackListener.h"

namespace {

// Serves one connection: reads the request head, writes `reply`, then holds the
// connection open for `holdSeconds` before closing it.
class OneShotServer {
public:
    // The listener is open and its port stored before the thread starts, so url() can be used as
    // soon as the constructor returns.
    OneShotServer(std::string reply, double holdSeconds) {
        _listener = testsupport::listenOnLoopback(&_port, 1);
        // The thread owns its copy of the reply but uses the listener through this, so the
        // destructor has to join it before the object goes away.
        _thread = std::thread([this, reply = std::move(reply), holdSeconds] {
            // Fails when the destructor shuts the listener down before a client has come, and the
            // thread then just ends.
            const int connection = ::accept(_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            (void)testsupport::readRequestHead(connection);
            (void)::write(connection, reply.data(), reply.size());
            std::this_thread::sleep_for(std::chrono::duration<double>(holdSeconds));
            ::close(connection);
        });
    }
    // The order matters: shutdown wakes a thread still waiting in accept(), join waits for it,
    // including any hold time left, and the descriptor is closed once nobody uses it.
    ~OneShotServer() {
        ::shutdown(_listener, SHUT_RDWR);
        _thread.join();
        ::close(_listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/x"; }

private:
    int _listener = -1;
    int _port = 0;
    std::thread _thread;
};

// The announced length may differ from the real one: reply("half", 8) promises 8 bytes and sends
// 4, which leaves the client waiting for the rest.
std::string reply(const std::string& body, size_t announced) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(announced) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TEST(HttpTransfer, AnswersWithinTheSizeLimitFailsBeyondIt) {
    const std::string body(4000, 'b');
    {
        OneShotServer server(reply(body, body.size()), 0);
        host::HttpTransfer::Request request;
        request.url = server.url();
        // The limit is inclusive: a body of 4000 bytes passes with a limit of 4000, and fails
        // further down with 3999.
        request.maxBody = body.size();
        const host::HttpTransfer::Result result = host::HttpTransfer::run(request);
        ASSERT_TRUE(result.answered) << result.error;
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.body, body);
        ASSERT_FALSE(result.headerLines.empty());
        EXPECT_EQ(result.headerLines[0].rfind("HTTP/1.1 200", 0), 0u);
    }
    OneShotServer server(reply(body, body.size()), 0);
    host::HttpTransfer::Request request;
    request.url = server.url();
    request.maxBody = body.size() - 1;
    const host::HttpTransfer::Result result = host::HttpTransfer::run(request);
    EXPECT_FALSE(result.answered);
    // A body over the limit is not handed over in part.
    EXPECT_TRUE(result.body.empty());
    EXPECT_NE(result.error.find("larger than"), std::string::npos) << result.error;
}

TEST(HttpTransfer, ASilentServerEndsTheTransferAtTheLimit) {
    // Half the announced body, then silence.
    OneShotServer server(reply("half", 8), 2.5);
    host::HttpTransfer::Request request;
    request.url = server.url();
    request.readTimeout = 1;
    const auto start = std::chrono::steady_clock::now();
    const host::HttpTransfer::Result result = host::HttpTransfer::run(request);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(result.answered);
    EXPECT_NE(result.error.find("no data received for 1 seconds"), std::string::npos) << result.error;
    // The server keeps the connection open for 2.5 s, so an end before 2.4 s comes from the read
    // limit of 1 s and not from the close.
    EXPECT_LT(waited, 2.4);
}
