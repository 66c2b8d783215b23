// The web view's loads against a plain server on 127.0.0.1: the delegate's questions and
// reports in the phone's order, redirects asked one at a time, and the history; a load from a
// peer that sends a byte every two seconds (no silence limit ends it) cancelled when the view
// closes, at a soft restart and at the program's end, none waiting on the peer.

#include "host/ui/WebView.h"

#include "host/app/MainQueue.h"
#include "host/net/TransferThreads.h"
#include "host/ui/ChangeCounter.h"
#include "host/ui/TextLayout.h"
#include "host/ui/Utf16.h"
#include "host/ui/Window.h"
#include "support/TricklingPeer.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "support/LoopbackListener.h"

namespace {

// Answers one connection after another with the replies given, in order.
class PageServer {
public:
    explicit PageServer(std::vector<std::string> replies) {
        _listener = testsupport::listenOnLoopback(&_port, 4);
        _thread = std::thread([this, replies = std::move(replies)] {
            for (const std::string& reply : replies) {
                const int connection = ::accept(_listener, nullptr, nullptr);
                if (connection < 0)
                    return;
                (void)testsupport::readRequestHead(connection);
                (void)::write(connection, reply.data(), reply.size());
                ::close(connection);
            }
        });
    }
    ~PageServer() {
        ::shutdown(_listener, SHUT_RDWR);
        _thread.join();
        ::close(_listener);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }

private:
    int _listener = -1;
    int _port = 0;
    std::thread _thread;
};

std::string pageReply(const std::string& title) {
    const std::string body = "<title>" + title + "</title><p>text of " + title + "</p>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string redirectReply(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Writes down what the view asks and reports; refuses addresses containing `refuse`.
struct LoadRecorder : host::WebViewDelegate {
    std::vector<std::string> events;
    std::string error;
    std::string refuse = "\x01";
    bool shouldStartLoad(host::WebView&, const host::URLRequest& request,
                         host::WebNavigationType type) override {
        const bool allowed = request.url.find(refuse) == std::string::npos;
        events.push_back(std::string(type == host::WebNavigationType::BackForward ? "back " : "ask ") +
                         request.url.substr(request.url.rfind('/')) + (allowed ? "" : " refused"));
        return allowed;
    }
    void didStartLoad(host::WebView&) override { events.push_back("start"); }
    void didFinishLoad(host::WebView&) override { events.push_back("finish"); }
    void didFailLoad(host::WebView&, const std::string& why) override {
        events.push_back("fail");
        error = why;
    }
};

bool settleLoad(host::WebView& view) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        host::MainQueue::main().drain();
        if (!view.isLoading())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

using LoadEvents = std::vector<std::string>;

TEST(WebView, AsksBeforeEachLoadAndRedirectAndReportsInOrder) {
    PageServer server({redirectReply("/b"), pageReply("B"), pageReply("C"), redirectReply("/refused")});
    auto view = host::View::make<host::WebView>(host::Rect(0, 0, 300, 400));
    LoadRecorder recorder;
    recorder.refuse = "/refused";
    view->setDelegate(&recorder);
    host::URLRequest request;
    request.url = server.url("/a");
    request.cachePolicy = 1;
    view->loadRequest(request);
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(recorder.events, (LoadEvents{"ask /a", "start", "ask /b", "finish"}));
    EXPECT_EQ(view->pageTitle(), "B");
    EXPECT_EQ(view->currentURL(), server.url("/b"));
    EXPECT_EQ(view->pageText(), "text of B");

    recorder.events.clear();
    request.url = server.url("/c");
    view->loadRequest(request);
    ASSERT_TRUE(settleLoad(*view));
    ASSERT_TRUE(view->canGoBack());

    // A refused redirect ends the load as a failure; the page stays.
    recorder.events.clear();
    request.url = server.url("/d");
    view->loadRequest(request);
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(recorder.events, (LoadEvents{"ask /d", "start", "ask /refused refused", "fail"}));
    EXPECT_EQ(view->pageTitle(), "C");

    recorder.events.clear();
    view->goBack();
    EXPECT_EQ(recorder.events, (LoadEvents{"back /b", "start", "finish"}));
    EXPECT_EQ(view->pageTitle(), "B");
    EXPECT_FALSE(view->canGoBack());
    host::MainQueue::main().clear();
}

TEST(WebView, ARefusedLoadStartsNothingAndAMissingServerFails) {
    auto view = host::View::make<host::WebView>(host::Rect(0, 0, 300, 400));
    LoadRecorder recorder;
    recorder.refuse = "/no";
    view->setDelegate(&recorder);
    host::URLRequest request;
    request.url = "http://127.0.0.1:9/no";
    view->loadRequest(request);
    EXPECT_FALSE(view->isLoading());
    request.url = "http://127.0.0.1:9/gone";
    request.timeoutInterval = 5;
    view->loadRequest(request);
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(recorder.events, (LoadEvents{"ask /no refused", "ask /gone", "start", "fail"}));
    EXPECT_EQ(view->currentURL(), "");
    host::MainQueue::main().clear();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// A view loading from the trickling peer, once the peer holds its request.
std::shared_ptr<host::WebView> loadingFrom(const testsupport::TricklingPeer& peer, LoadRecorder& recorder) {
    auto view = host::View::make<host::WebView>(host::Rect(0, 0, 300, 400));
    view->setDelegate(&recorder);
    host::URLRequest request;
    request.url = peer.url("/slow");
    const int before = peer.slowRequests();
    view->loadRequest(request);
    EXPECT_TRUE(waitUntil([&] { return peer.slowRequests() == before + 1; }));
    return view;
}

// A task page of 20,000 short links: laid out once (and only as far as the view shows it),
// whatever the redraws and taps; a tap follows the link under the finger.
TEST(WebView, APageOfManyLinksIsLaidOutOnceAndATapFollowsTheLinkUnderIt) {
    std::string body = "<title>Tasks</title>";
    for (int i = 0; i < 20000; ++i)
        body += "<a href=\"/l" + std::to_string(i) + "\">task " + std::to_string(i) + "</a> ";
    const std::string page =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    PageServer server({page, pageReply("L3")});
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    auto view = host::View::make<host::WebView>(host::Rect(0, 0, 375, 600));
    driver.kit().gameWindow().addSubview(view);
    LoadRecorder recorder;
    view->setDelegate(&recorder);
    host::URLRequest request;
    request.url = server.url("/tasks");
    view->loadRequest(request);
    ASSERT_TRUE(settleLoad(*view));
    ASSERT_EQ(view->links().size(), 20000u);
    driver.render();
    const host::TextLayout* laid = view->drawnLayout();
    ASSERT_NE(laid, nullptr);
    EXPECT_TRUE(laid->isCut()) << "only what the view shows is laid out";
    EXPECT_GT(laid->size().height, 600.0);
    host::ChangeCounter::note();
    driver.render();
    EXPECT_EQ(view->drawnLayout(), laid) << "a redraw lays nothing out again";

    // The fourth link: past the title's and the address's lines, where the layout put it.
    const std::string shown = "Tasks\n" + server.url("/tasks") + "\n";
    const std::string text = view->pageText();
    const std::size_t at =
        host::Utf16::length(shown) + host::Utf16::length(text.substr(0, text.find("task 3")));
    const host::Rect caret = laid->caretRect(at + 2);
    recorder.events.clear();
    driver.tapAt({8 + caret.x, 8 + caret.y + caret.height / 2});
    EXPECT_EQ(view->drawnLayout(), laid) << "a tap lays nothing out again";
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(recorder.events, (LoadEvents{"ask /l3", "start", "finish"}));
    EXPECT_EQ(view->pageTitle(), "L3");
    host::MainQueue::main().clear();
}

// A page longer than the view reads fails its load with a message that says so; the page
// shown stays. The server writes until the client hangs up.
TEST(WebView, APagePastTheBoundFailsWithAClearMessage) {
    int port = 0;
    const int listener = testsupport::listenOnLoopback(&port, 4);
    std::thread serving([listener] {
        for (int reply = 0; reply < 2; ++reply) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;
            (void)testsupport::readRequestHead(connection);
            const std::size_t size = reply == 0 ? 20 : host::WebView::kMaxPageBytes + 1;
            std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(size) +
                "\r\nConnection: close\r\n\r\n";
            (void)::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string chunk(64 * 1024, 'x');
            for (std::size_t sent = 0; sent < size;) {
                const std::size_t part = std::min(chunk.size(), size - sent);
                const ssize_t n = ::send(connection, chunk.data(), part, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += std::size_t(n);
            }
            ::close(connection);
        }
    });
    auto view = host::View::make<host::WebView>(host::Rect(0, 0, 300, 400));
    LoadRecorder recorder;
    view->setDelegate(&recorder);
    host::URLRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/small";
    view->loadRequest(request);
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(view->pageText(), std::string(20, 'x'));
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/huge?token=1";
    view->loadRequest(request);
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(recorder.events.back(), "fail");
    EXPECT_EQ(recorder.error, "the page at http://127.0.0.1:" + std::to_string(port) +
                                  "/huge is larger than 16 MB and is not shown");
    EXPECT_EQ(view->pageText(), std::string(20, 'x')) << "the page shown stays";
    ::shutdown(listener, SHUT_RDWR);
    serving.join();
    ::close(listener);
    host::MainQueue::main().clear();
}

// Closing the view, or loading another page in it, cancels the load under way: the view goes
// at once and the transfer ends on its own thread soon after, unreported.
TEST(WebView, ALoadFromATricklingPeerIsCancelledWhenTheViewClosesOrLoadsAnother) {
    testsupport::TricklingPeer peer;
    LoadRecorder recorder;
    auto view = loadingFrom(peer, recorder);
    const auto start = std::chrono::steady_clock::now();
    view.reset();
    EXPECT_LT(secondsSince(start), 1.0) << "the view waited on the peer";
    EXPECT_TRUE(waitUntil([&] { return peer.slowOpen() == 0; })) << "the transfer went on";

    view = loadingFrom(peer, recorder);
    host::URLRequest other;
    other.url = peer.url("/other");
    view->loadRequest(other);
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(view->pageText(), "ok");
    EXPECT_TRUE(waitUntil([&] { return peer.slowOpen() == 0; })) << "the replaced load went on";
    EXPECT_EQ(recorder.events,
              (LoadEvents{"ask /slow", "start", "ask /slow", "start", "ask /other", "start", "finish"}));
    view.reset();
    EXPECT_TRUE(waitUntil([] { return host::TransferThreads::shared().running() == 0; }));
    host::MainQueue::main().clear();
}

// A soft restart cancels the loads under way; the view hears of a failed load.
TEST(WebView, ASoftRestartCancelsALoadAndTheViewHearsOfIt) {
    testsupport::TricklingPeer peer;
    LoadRecorder recorder;
    auto view = loadingFrom(peer, recorder);
    host::TransferThreads::shared().cancelAll();
    ASSERT_TRUE(settleLoad(*view));
    EXPECT_EQ(recorder.events, (LoadEvents{"ask /slow", "start", "fail"}));
    EXPECT_TRUE(waitUntil([&] { return peer.slowOpen() == 0; }));
    host::MainQueue::main().clear();
}

// What the program's end does with a page loading: the load is cancelled and its thread
// joined at once, so nothing runs on through the static objects' end (in a child process:
// the end leaves the transfer threads stopped).
TEST(WebView, TheProgramsEndStopsAPageLoadingWithoutWaitingOnThePeer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool passed = false;
            {
                testsupport::TricklingPeer peer;
                LoadRecorder recorder;
                auto view = loadingFrom(peer, recorder);
                const auto start = std::chrono::steady_clock::now();
                host::TransferThreads::shared().stop();
                const bool prompt = secondsSince(start) < 5.0;
                const bool joined = host::TransferThreads::shared().running() == 0;
                const bool ended = waitUntil([&] { return peer.slowOpen() == 0; });
                passed = prompt && joined && ended;
            }
            // The peer's threads are joined before the exit, which would report them leaked.
            std::exit(passed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
