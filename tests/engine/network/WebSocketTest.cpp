#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpClientTestSupport.h"
#include "event/EventDispatcher.h"
#include "scheduler/SchedulerFunctionQueue.h"
#include "network/WebSocket.h"
#include "support/TempFolder.h"

using gx::network::WebSocket;
using gx::network::WebSocketData;

namespace {

// Records every event in order: "open", "error", "close", "text:<bytes>", "binary:<bytes>".
struct Recorder : WebSocket::Delegate {
    std::vector<std::string> events;
    std::vector<WebSocketData> messages;

    void onSocketOpen(WebSocket*) override { events.push_back("open"); }
    void onSocketMessage(WebSocket*, const WebSocketData& data) override {
        messages.push_back(data);
        events.push_back(std::string(data.binary ? "binary:" : "text:") +
                         std::string(data.bytes(), data.length));
    }
    void onSocketClose(WebSocket*) override { events.push_back("close"); }
    void onSocketError(WebSocket*, const WebSocket::ErrorCode& error) override {
        EXPECT_EQ(error, WebSocket::ErrorCode::CONNECTION_FAILURE);
        events.push_back("error");
    }

    bool saw(const std::string& event) const {
        for (const std::string& e : events)
            if (e == event)
                return true;
        return false;
    }
    size_t count(const std::string& event) const {
        size_t n = 0;
        for (const std::string& e : events)
            n += e == event;
        return n;
    }
};

std::string pattern(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += char('a' + i % 26);
    return text;
}

HttpTestServer* s_server = nullptr;

} // namespace

class WebSocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new HttpTestServer("websocket_test_server.py");
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { gx::Director::getInstance(); }
    void TearDown() override {
        sockets.clear();
        // Nothing may be left running after the last socket.
        EXPECT_TRUE(pumpUntil([&] { return processThreadCount() == threadsBefore; }, 5000));
    }

    WebSocket* open(Recorder& recorder, const std::string& path = "/",
                    const std::vector<std::string>* protocols = nullptr) {
        sockets.push_back(std::make_unique<WebSocket>());
        WebSocket* socket = sockets.back().get();
        EXPECT_TRUE(socket->start(recorder, s_server->wsUrl(path), protocols));
        EXPECT_TRUE(pumpUntil([&] { return !recorder.events.empty(); }));
        EXPECT_EQ(recorder.events, std::vector<std::string>{"open"});
        EXPECT_EQ(socket->getReadyState(), WebSocket::State::OPEN);
        return socket;
    }

    // How the server saw the connection to the path end, asked until it has ended.
    std::string closeCodeAt(const std::string& path) {
        Recorder probe;
        WebSocket* socket = open(probe, "/probe");
        std::string answer;
        pumpUntil([&] { return (answer = ask(socket, probe, "close-code " + path)) != "text:open"; }, 5000);
        return answer.substr(5);
    }

    // Sends and waits for the next message.
    std::string ask(WebSocket* socket, Recorder& recorder, const std::string& text) {
        const size_t before = recorder.messages.size();
        socket->sendText(text);
        EXPECT_TRUE(pumpUntil([&] { return recorder.messages.size() > before; })) << text;
        return recorder.events.back();
    }

    int threadsBefore = processThreadCount();
    std::vector<std::unique_ptr<WebSocket>> sockets;
};

TEST_F(WebSocketTest, MessagesOfEveryKindAndSizeGoBothWays) {
    Recorder recorder;
    WebSocket* socket = open(recorder);
    // Around the 64 KiB frame size: one frame, and a full frame plus a one-byte continuation.
    for (size_t size : {size_t(0), size_t(1), size_t(65536), size_t(65537), size_t(200000)}) {
        SCOPED_TRACE(size);
        const std::string text = pattern(size);
        const std::string binary(size, '\xff');
        EXPECT_EQ(ask(socket, recorder, text), "text:" + text);
        const size_t before = recorder.messages.size();
        socket->sendBinary(reinterpret_cast<const unsigned char*>(binary.data()), unsigned(binary.size()));
        ASSERT_TRUE(pumpUntil([&] { return recorder.messages.size() > before; }));
        EXPECT_EQ(recorder.events.back(), "binary:" + binary);
    }
    // Server messages in fragments and beyond one receive buffer arrive whole.
    EXPECT_EQ(ask(socket, recorder, "send-fragments"), "text:abcdef");
    EXPECT_EQ(ask(socket, recorder, "send-text 150000"), "text:" + pattern(150000));
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char(i % 256);
    EXPECT_EQ(ask(socket, recorder, "send-binary 70000"), "binary:" + bytes);

    // A text message ends in a zero byte its length leaves out; a binary one does not.
    for (const WebSocketData& data : recorder.messages)
        EXPECT_EQ(data.buffer.size(), size_t(data.length) + (data.binary ? 0 : 1));
    EXPECT_EQ(recorder.messages.front().buffer.back(), '\0');
}

TEST_F(WebSocketTest, HandshakeCarriesPathOriginAndTheOfferedProtocols) {
    struct Case {
        std::vector<std::string> offered;
        const char* chosen;
    } cases[] = {
        {{}, ""},
        {{"nope", "chat"}, "chat"},
        {{"superchat"}, "superchat"},
    };
    // The library sends the authority as an http origin.
    const std::string origin = "http://127.0.0.1:" + std::to_string(s_server->port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Recorder recorder;
        WebSocket* socket = open(recorder, "/room?id=7", c.offered.empty() ? nullptr : &c.offered);
        EXPECT_EQ(socket->getProtocol(), c.chosen);
        std::string offered;
        for (const std::string& name : c.offered)
            offered += (offered.empty() ? "" : ",") + name;
        EXPECT_EQ(ask(socket, recorder, "whoami"), "text:{\"path\": \"/room?id=7\", \"origin\": \"" + origin +
                                                       "\", \"offered\": \"" + offered +
                                                       "\", \"protocol\": \"" + c.chosen + "\"}");
    }
    // No path at all is asked for as "/".
    Recorder bare;
    sockets.push_back(std::make_unique<WebSocket>());
    ASSERT_TRUE(sockets.back()->start(bare, s_server->wsUrl("")));
    ASSERT_TRUE(pumpUntil([&] { return bare.saw("open"); }));
    EXPECT_NE(ask(sockets.back().get(), bare, "whoami").find("\"path\": \"/\""), std::string::npos);
}

TEST_F(WebSocketTest, ClosesEndInOneCloseEvent) {
    // close: closing at once, then closed with one event; the server saw a normal close.
    {
        Recorder recorder;
        WebSocket* socket = open(recorder, "/closed-by-client");
        socket->close();
        // The network thread may finish the closing handshake before the next line runs.
        const WebSocket::State afterClose = socket->getReadyState();
        EXPECT_TRUE(afterClose == WebSocket::State::CLOSING || afterClose == WebSocket::State::CLOSED);
        socket->close();
        socket->sendText("dropped");
        ASSERT_TRUE(pumpUntil([&] { return recorder.saw("close"); }));
        EXPECT_EQ(socket->getReadyState(), WebSocket::State::CLOSED);
        socket->closeAndWait();
        pumpUntil([] { return false; }, 200);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
        EXPECT_EQ(closeCodeAt("/closed-by-client"), "1000");
    }
    // The server closes.
    {
        Recorder recorder;
        WebSocket* socket = open(recorder);
        socket->sendText("close-me");
        ASSERT_TRUE(pumpUntil([&] { return recorder.saw("close"); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
        EXPECT_EQ(socket->getReadyState(), WebSocket::State::CLOSED);
    }
    // closeAndWait: the close is reported before it returns, and only then.
    {
        Recorder recorder;
        WebSocket* socket = open(recorder);
        socket->closeAndWait();
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "close"}));
        EXPECT_EQ(socket->getReadyState(), WebSocket::State::CLOSED);
        socket->close();
        socket->closeAndWait();
        pumpUntil([] { return false; }, 200);
        EXPECT_EQ(recorder.count("close"), 1u);
    }
    // Closed before the service thread got to it: never opens, returns without hanging.
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        Recorder recorder;
        sockets.push_back(std::make_unique<WebSocket>());
        WebSocket* socket = sockets.back().get();
        ASSERT_TRUE(socket->start(recorder, s_server->wsUrl("/")));
        wait ? socket->closeAndWait() : socket->close();
        ASSERT_TRUE(pumpUntil([&] { return recorder.saw("close"); }));
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(recorder.events, std::vector<std::string>{"close"});
        EXPECT_EQ(socket->getReadyState(), WebSocket::State::CLOSED);
    }
}

TEST_F(WebSocketTest, DirectorResetClosesEverySocketBeforeItReturns) {
    Recorder first, second;
    WebSocket* a = open(first);
    WebSocket* b = open(second);
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    // As it is once a scene has run.
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(gx::Director::EVENT_RESET);
    EXPECT_EQ(a->getReadyState(), WebSocket::State::CLOSED);
    EXPECT_EQ(b->getReadyState(), WebSocket::State::CLOSED);
    EXPECT_EQ(first.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketTest, FailuresGiveErrorThenClose) {
    Recorder empty;
    WebSocket unstarted;
    EXPECT_FALSE(unstarted.start(empty, ""));
    EXPECT_EQ(unstarted.getReadyState(), WebSocket::State::CLOSED);
    ASSERT_TRUE(pumpUntil([&] { return empty.saw("close"); }));
    EXPECT_EQ(empty.events, (std::vector<std::string>{"error", "close"}));
    const std::string cases[] = {
        // Nothing listens there.
        "ws://127.0.0.1:1/",
        // Not an address: a port beyond 16 bits, no host, an empty bracket.
        "ws://127.0.0.1:65617/",
        "ws:///path",
        "ws://[]/",
        // A path past what the library takes in its handshake (12 KB leaked inside it).
        s_server->wsUrl("/" + std::string(12 * 1024, 'p')),
        s_server->wsUrl("/" + std::string(3100, 'p')),
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        Recorder recorder;
        sockets.push_back(std::make_unique<WebSocket>());
        ASSERT_TRUE(sockets.back()->start(recorder, url));
        ASSERT_TRUE(pumpUntil([&] { return recorder.saw("close"); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close"}));
        EXPECT_EQ(sockets.back()->getReadyState(), WebSocket::State::CLOSED);
    }
}

// An offered-protocol list past what the library takes in its handshake fails as a bad
// address does; a list within it is offered (1,200 names leaked inside the library).
TEST_F(WebSocketTest, OfferedProtocolsPastTheHandshakeFail) {
    std::vector<std::string> many;
    for (int i = 0; i < 1200; ++i)
        many.push_back("p" + std::to_string(i));
    std::vector<std::string> tooLong{std::string(3100, 'x')};
    for (const std::vector<std::string>* protocols : {&many, &tooLong}) {
        Recorder recorder;
        sockets.push_back(std::make_unique<WebSocket>());
        ASSERT_TRUE(sockets.back()->start(recorder, s_server->wsUrl("/"), protocols));
        ASSERT_TRUE(pumpUntil([&] { return recorder.saw("close"); }));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close"}));
    }
    std::vector<std::string> some;
    for (int i = 0; i < 100; ++i)
        some.push_back("p" + std::to_string(i));
    some.push_back("chat");
    Recorder recorder;
    EXPECT_EQ(open(recorder, "/", &some)->getProtocol(), "chat");
}

// A delegate may destroy its socket from the error report: the close that follows finds it
// gone and reports nothing.
TEST_F(WebSocketTest, TheErrorHandlerMayDestroyTheSocket) {
    struct Destroying : Recorder {
        std::unique_ptr<WebSocket> socket;
        void onSocketError(WebSocket* s, const WebSocket::ErrorCode& error) override {
            Recorder::onSocketError(s, error);
            socket.reset();
        }
    } destroying;
    destroying.socket = std::make_unique<WebSocket>();
    EXPECT_FALSE(destroying.socket->start(destroying, ""));
    ASSERT_TRUE(pumpUntil([&] { return destroying.saw("error"); }));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(destroying.events, std::vector<std::string>{"error"});
}

TEST_F(WebSocketTest, DestroyedSocketsGetNothingAndTheLastOneStopsTheThread) {
    Recorder keptRecorder, goneRecorder;
    WebSocket* kept = open(keptRecorder);
    WebSocket* gone = open(goneRecorder, "/gone");
    EXPECT_GT(processThreadCount(), threadsBefore);
    // Its echo is already queued for the main thread when it goes; the frame that runs the
    // queue comes only after, so the order holds however fast or slow the machine is.
    const auto queue = gx::Director::getInstance()->getScheduler()->getFunctionQueue();
    gone->sendText("late");
    for (int i = 0; i < 1000 && !queue->mayHaveFunctions(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(queue->mayHaveFunctions());
    sockets.erase(sockets.begin() + 1);
    EXPECT_EQ(ask(kept, keptRecorder, "still here"), "text:still here");
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(goneRecorder.events, std::vector<std::string>{"open"});
    // Its connection was closed too.
    EXPECT_NE(closeCodeAt("/gone"), "open");

    // An event queued for the main thread before the destructor ran is dropped.
    kept->sendText("queued");
    for (int i = 0; i < 1000 && !queue->mayHaveFunctions(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(queue->mayHaveFunctions());
    sockets.clear();
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(keptRecorder.count("text:queued"), 0u);
}

class SecureWebSocketTest : public WebSocketTest {
protected:
    static void SetUpTestSuite() {
        s_folder = new testsupport::TempFolder("gx-wss");
        s_certificates = new TestCertificates();
        ASSERT_TRUE(s_certificates->make(s_folder->path()));
        s_server = new HttpTestServer("websocket_test_server.py");
        ASSERT_TRUE(s_server->start(s_certificates->serverCert, s_certificates->serverKey));
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        delete s_certificates;
        delete s_folder;
    }
    static testsupport::TempFolder* s_folder;
    static TestCertificates* s_certificates;
};

testsupport::TempFolder* SecureWebSocketTest::s_folder = nullptr;
TestCertificates* SecureWebSocketTest::s_certificates = nullptr;

TEST_F(SecureWebSocketTest, PeersAreVerifiedAgainstTheSystemAndTheGivenCa) {
    struct Case {
        std::string url;
        std::string caFile;
        bool opens;
    } cases[] = {
        {s_server->wsUrl("/"), s_certificates->caFile, true},
        // The test CA is not in the system's store.
        {s_server->wsUrl("/"), "", false},
        {s_server->wsUrl("/"), s_certificates->otherCaFile, false},
        {s_server->wsUrl("/"), s_folder->path() + "/missing.pem", false},
        // The certificate names 127.0.0.1, not localhost.
        {"wss://localhost:" + std::to_string(s_server->port()) + "/", s_certificates->caFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " " + c.caFile);
        Recorder recorder;
        sockets.push_back(std::make_unique<WebSocket>());
        ASSERT_TRUE(sockets.back()->start(recorder, c.url, nullptr, c.caFile));
        ASSERT_TRUE(pumpUntil([&] { return !recorder.events.empty(); }));
        if (c.opens) {
            EXPECT_EQ(recorder.events, std::vector<std::string>{"open"});
            EXPECT_EQ(ask(sockets.back().get(), recorder, pattern(65537)), "text:" + pattern(65537));
        } else {
            ASSERT_TRUE(pumpUntil([&] { return recorder.saw("close"); }));
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "close"}));
        }
    }
}
