// The web pay page: the request it makes with and without the official WeChat form, and the
// one owner callback per back press and per return of the application to the foreground.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/AccountServer.h"
#include "sdk/pay/PyxWebPayVC.h"
#include "sdk/ui/PyxNavigationController.h"

#include "host/app/Application.h"
#include "host/app/ApplicationDelegate.h"
#include "host/storage/Settings.h"
#include "host/ui/ActivityIndicatorView.h"
#include "host/ui/Window.h"
#include "support/RecordingHttpServer.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using sdk::PyxWebPayVC;

namespace {

// Takes the game's place when SetUp launches the application: it accepts the launch and does
// nothing else.
class NoGame : public host::ApplicationDelegate {
public:
    bool didFinishLaunching(host::Application&) override { return true; }
};

std::unique_ptr<host::Application> headlessApplication() {
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = 0;
    return std::make_unique<host::Application>(config);
}

class PyxWebPayVCTest : public ::testing::Test {
protected:
    // The fixture's members are destroyed in reverse order, so the controllers and the window go
    // before the driver, the application and the server they were used with. Keep that order when
    // adding a member. The title "pay" in the reply is what loaded() waits for.
    testsupport::RecordingHttpServer server{
        "<html><head><title>pay</title></head><body>完成支付</body></html>"};
    std::unique_ptr<host::Application> application = headlessApplication();
    testsupport::ViewKitDriver driver{testsupport::DeviceProfile{{375, 667}, 1.0}};
    NoGame game;
    std::shared_ptr<host::Window> window;
    std::shared_ptr<host::ViewController> presenter = std::make_shared<host::ViewController>();
    std::shared_ptr<sdk::PyxNavigationController> nav = std::make_shared<sdk::PyxNavigationController>();
    // Runs of the owner callback. The callback captures the fixture, which outlives the pages
    // because they are held only by its members and by locals of the test body.
    int calls = 0;

    void SetUp() override {
        sdktest::sandbox();
        host::Settings::standard().setString(sdk::AccountServer::kBaseURLSetting,
                                             "https://pay.example.com:8443/sdkapicoupon2/");
        ASSERT_TRUE(application->launch(game));
        window = std::make_shared<host::Window>(host::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        window->setRootViewController(presenter);
    }
    void TearDown() override { host::Settings::standard().remove(sdk::AccountServer::kBaseURLSetting); }

    // Shown and its load started, with the main queue not yet turned: the reply reaches the
    // page only on a turn of the queue, so the load is still under way however fast the
    // server answers.
    std::shared_ptr<PyxWebPayVC> show(const std::string& url, bool official, bool withCallback = true) {
        // The fields are set before the page goes on the stack, because the load has already
        // started from them when present returns.
        auto page = std::make_shared<PyxWebPayVC>();
        page->url = url;
        page->isGFWXH5 = official;
        if (withCallback)
            page->webViewCallBack = [this](PyxWebPayVC&) { ++calls; };
        nav->pushViewController(page, false);
        presenter->present(nav, false);
        return page;
    }

    std::shared_ptr<PyxWebPayVC> open(const std::string& url, bool official, bool withCallback = true) {
        auto page = show(url, official, withCallback);
        // Gives the driver half a second but does not wait for the reply, so a test that needs the
        // content must still call loaded().
        driver.advance(0.5);
        return page;
    }

    bool loaded(PyxWebPayVC& page) {
        // The server answers in real time while the page sees the reply only on a turn of the
        // queue, so each try advances the driver a little. The title is checked as well, since a
        // load that merely stopped would also report that it is not loading.
        return sdktest::runUntil([&] {
            driver.advance(0.02);
            return !page.webView().isLoading() && page.webView().pageTitle() == "pay";
        });
    }
};

TEST_F(PyxWebPayVCTest, TheOfficialWeChatPageIsAnEscapedGetWithTheReferer) {
    // The address holds a raw space and two Chinese characters. The space must go out as %20 and
    // each character as its three UTF-8 bytes, 单 as %E5%8D%95, while "?" and "=" keep their
    // meaning and stay unescaped.
    auto page = show(server.url("/wx/h5 pay?单号=A1"), true);
    ASSERT_TRUE(page->isViewLoaded());
    ASSERT_TRUE(page->webView().isLoading());
    EXPECT_TRUE(page->avi().isAnimating());
    driver.advance(0.5);
    ASSERT_TRUE(loaded(*page));
    EXPECT_FALSE(page->avi().isAnimating());
    const host::URLRequest request = page->payRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeoutInterval, 60.0);
    const auto received = server.requests();
    // A fatal check, because the lines below index the first request. It also shows that the page
    // was fetched once and not reloaded.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].requestLine, "GET /wx/h5%20pay?%E5%8D%95%E5%8F%B7=A1 HTTP/1.1");
    EXPECT_EQ(received[0].header("Referer"), "pay.example.com://");
}

TEST_F(PyxWebPayVCTest, AnyOtherPageIsTakenAsItIsWithoutReferer) {
    auto page = open(server.url("/Pay/wappay?order=A2"), false);
    ASSERT_TRUE(loaded(*page));
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].requestLine, "GET /Pay/wappay?order=A2 HTTP/1.1");
    EXPECT_EQ(received[0].header("Referer"), "");
    // Unchanged, spaces and all.
    page->url = "http://127.0.0.1/a b";
    // payRequest builds from the current fields at each call, so changing the url after the load
    // is enough to test it without the network.
    EXPECT_EQ(page->payRequest().url, "http://127.0.0.1/a b");
    EXPECT_TRUE(page->payRequest().headers.empty());
}

TEST_F(PyxWebPayVCTest, EachReturnToTheForegroundAndEachBackPressCallsTheOwnerOnce) {
    auto page = open(server.url("/Pay/wappay"), false);
    ASSERT_TRUE(loaded(*page));
    // Round 1 goes 0 after the background, 1 after the foreground, 2 after the back press; round 2
    // goes 2, 3, 4. Going to the background must not count.
    for (int round = 1; round <= 2; ++round) {
        application->simulate(host::LifecycleCall::DidEnterBackground);
        EXPECT_EQ(calls, 2 * round - 2);
        application->simulate(host::LifecycleCall::WillEnterForeground);
        EXPECT_EQ(calls, 2 * round - 1);
        page->popAction();
        EXPECT_EQ(calls, 2 * round);
    }
    // The page never closes itself.
    ASSERT_EQ(nav->viewControllers().size(), 1u);

    // Gone: a later return calls nobody.
    std::weak_ptr<PyxWebPayVC> weak = page;
    // Every owner has to let go before the weak pointer can expire: the presenter once the
    // dismissal has run, then the navigation controller, then the local handle. Expiry proves that
    // listening for the foreground does not keep the page alive.
    presenter->dismiss(false);
    driver.advance(0.5);
    nav.reset();
    page.reset();
    EXPECT_TRUE(weak.expired());
    application->simulate(host::LifecycleCall::DidEnterBackground);
    application->simulate(host::LifecycleCall::WillEnterForeground);
    EXPECT_EQ(calls, 4);
}

TEST_F(PyxWebPayVCTest, WithoutACallbackBackDoesNothing) {
    auto page = open(server.url("/Pay/wappay"), false, false);
    page->popAction();
    // Time for a transition to finish, so that a page wrongly popped or dismissed would be seen by
    // the checks below.
    driver.advance(0.5);
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->viewControllers()[0].get(), page.get());
}

} // namespace
