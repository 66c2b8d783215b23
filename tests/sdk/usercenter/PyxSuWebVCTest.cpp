// The user centre's web page against the fake account server over verified TLS.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/ShareVale.h"
#include "sdk/ui/PyxBaseVC.h"
#include "sdk/ui/PyxNavigationController.h"
#include "sdk/usercenter/DovHelperBtn.h"
#include "sdk/usercenter/PyxSuWebVC.h"

#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationItem.h"
#include "host/ui/WebView.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using sdk::PyxSuWebVC;

namespace {

// Goes into the store as the box address and is then expected among the addresses handed to the
// browser.
constexpr const char* kBoxAddress = "https://box.example.com/download";

// Records what the pages hand to the browser.
std::unique_ptr<host::Application> headlessApplication(host::NotificationCenter& center) {
    host::ApplicationConfig config;
    config.headless = true;
    return std::make_unique<host::Application>(config, center);
}

// A test builds a page with page(), shows it with open() and waits with shows(), since loading
// runs over a real connection while the view time is advanced by hand. Members are destroyed in
// reverse order, so the application and the notification centre it refers to outlive the driver
// and the views.
class PyxSuWebVCTest : public ::testing::Test {
protected:
    sdktest::FakeAccountServer server;
    host::NotificationCenter center;
    // Made before the driver, whose kit is then the current one.
    std::unique_ptr<host::Application> application = headlessApplication(center);
    testsupport::ViewKitDriver driver{testsupport::DeviceProfile{{375, 667}, 1.0}};
    // Declared after the driver, so the window and the controllers are released before the driver
    // goes.
    std::shared_ptr<host::Window> window;
    std::shared_ptr<host::ViewController> presenter = std::make_shared<host::ViewController>();
    std::shared_ptr<sdk::PyxNavigationController> nav = std::make_shared<sdk::PyxNavigationController>();

    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(sdktest::installSdkArtwork());
        ASSERT_TRUE(server.start());
        // Comes after start() and hands over the test authority's file, against which the server's
        // certificate is checked.
        server.useFromSdk(sdktest::certificates().caFile);
        sdk::ShareVale& store = sdk::ShareVale::sharedInstance();
        // The store is shared, and another test may have left the flag set.
        store.isHideSuspend = false;
        store.iosWapBoxUrl = std::string(kBoxAddress);
        PyxSuWebVC::registerLayout();
        window = std::make_shared<host::Window>(host::Rect(0, 0, 375, 667));
        window->setOpaque(true);
        window->makeKeyAndVisible();
        // The navigation controller is presented over this one, so a closed user centre shows as
        // no presented controller here.
        window->setRootViewController(presenter);
    }
    // The floating button is shared and would outlive the test. TearDown() runs before the members
    // are destroyed, so the button goes while the driver still exists.
    void TearDown() override { sdk::DovHelperBtn::destroyShared(); }

    // The layout must be registered first, as SetUp() does. The address and the flags are set
    // before the page is shown, because they decide what it loads, whether it has the more button,
    // and whether back pops it or closes the centre.
    std::shared_ptr<PyxSuWebVC> page(const std::string& path, bool showMore, bool pushed) {
        auto controller = std::dynamic_pointer_cast<PyxSuWebVC>(
            host::LayoutRegistry::shared().instantiateController("PyxSuTabBarVC", "PyxSuWebVC"));
        EXPECT_TRUE(controller);
        controller->name = "任务";
        controller->url = server.baseURL() + path;
        controller->isShowMore = showMore;
        controller->isShowSuperVc = pushed;
        return controller;
    }

    // Presents the page at the root of a navigation controller, or pushed over a first page.
    void open(const std::shared_ptr<PyxSuWebVC>& controller) {
        // A pushed page needs one below it, or there would be nothing to return to.
        if (controller->isShowSuperVc) {
            nav->pushViewController(std::make_shared<sdk::PyxBaseVC>(), false);
            driver.advance(0.5);
        }
        nav->pushViewController(controller, false);
        driver.advance(0.5);
        if (!presenter->presentedViewController())
            presenter->present(nav, false);
        driver.advance(0.5);
    }

    bool shows(PyxSuWebVC& controller, const std::string& title) {
        // The title alone is not enough, since it could be read while the page is still loading.
        // Each poll also moves the view time on by 0.02 s.
        return sdktest::runUntil([&] {
            driver.advance(0.02);
            return controller.webView() && !controller.webView()->isLoading() &&
                   controller.webView()->pageTitle() == title;
        });
    }

    void settle() {
        // The condition is never true, so the full half second is waited. This is for clicks that
        // must leave the page as it is, where no new state could end the wait.
        sdktest::runUntil([] { return false; }, 0.5);
        driver.advance(0.5);
    }
};

TEST_F(PyxSuWebVCTest, BackStepsThroughTheHistoryThenClosesTheUserCentre) {
    for (bool hideSuspend : {false, true}) {
        sdk::ShareVale::sharedInstance().isHideSuspend = hideSuspend;
        // Hidden before the page opens, so a visible button at the end can come just from closing
        // the centre.
        sdk::DovHelperBtn::hide();
        auto controller = page("Agreement/rw", true, false);
        open(controller);
        ASSERT_TRUE(shows(*controller, "rw"));
        EXPECT_EQ(controller->title(), "任务");
        host::WebView& web = *controller->webView();
        ASSERT_EQ(web.links().size(), 1u);
        web.activateLink(0);
        ASSERT_TRUE(shows(*controller, "page1"));
        web.activateLink(0);
        ASSERT_TRUE(shows(*controller, "page2"));

        // The history is now rw, page1, page2. Two taps step back through it with the centre still
        // presented, and the third finds no history and closes the centre.
        driver.tap(controller->backBtn());
        EXPECT_TRUE(shows(*controller, "page1"));
        driver.tap(controller->backBtn());
        EXPECT_TRUE(shows(*controller, "rw"));
        EXPECT_EQ(presenter->presentedViewController(), nav.get());
        driver.tap(controller->backBtn());
        driver.advance(1.0);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        EXPECT_EQ(sdk::DovHelperBtn::shared().isHidden(), hideSuspend);
        // The old navigation controller still holds the closed page, so the second pass starts
        // with an empty one.
        nav = std::make_shared<sdk::PyxNavigationController>();
    }
}

TEST_F(PyxSuWebVCTest, APushedPageWithoutHistoryPopsAndHasNoMoreButton) {
    auto controller = page("Agreement/tx", false, true);
    open(controller);
    ASSERT_TRUE(shows(*controller, "tx"));
    EXPECT_FALSE(controller->navigationItem().rightBarButtonItem());
    // The first page and the web page. After the tap one remains and the controller is still
    // presented, so back has popped the page without closing the centre.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    driver.tap(controller->backBtn());
    driver.advance(1.0);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(presenter->presentedViewController(), nav.get());
}

TEST_F(PyxSuWebVCTest, TheBoxLinkOpensTheBoxAddressAndThePageStays) {
    auto controller = page("Agreement/rw", true, false);
    open(controller);
    ASSERT_TRUE(shows(*controller, "rw"));
    host::WebView& web = *controller->webView();

    // A link with the marker in its query, and a redirect to the marker.
    sdk::JsonValue linkPage{sdk::JsonValue::Object()};
    // Prepares the server's next answer for page1, the address that the first link on rw leads to.
    linkPage.set("path", "Agreement/page1");
    linkPage.set("raw",
                 "PHRpdGxlPmxpbms8L3RpdGxlPjxhIGhyZWY9Ii4vdGFzaz9uZXh0PXF1b3JpbjovL3J3LzEiPmdvPC9hPg==");
    ASSERT_TRUE(
        server.control("next", linkPage)); // <title>link</title><a href="./task?next=quorin://rw/1">go</a>
    web.activateLink(0);
    ASSERT_TRUE(shows(*controller, "link"));
    ASSERT_EQ(web.links().size(), 1u);
    const std::string before = web.currentURL();
    // Capturing starts right before the click, so the log holds what this one link writes.
    testing::internal::CaptureStderr();
    web.activateLink(0);
    settle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(web.currentURL(), before);
    EXPECT_EQ(application->openedURLs(), std::vector<std::string>{kBoxAddress});
    // The line break in the expected text matters: it shows that the logged address ends at the
    // path, before the '?'.
    EXPECT_NE(log.find("url str = " + server.baseURL() + "Agreement/task\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("quorin://rw/1"), std::string::npos) << "the query stays out of the log";

    driver.tap(controller->backBtn());
    ASSERT_TRUE(shows(*controller, "rw"));
    // This time the marker is not in a link but in the target of a 302 reply, so the page must
    // catch it while a load is already under way.
    sdk::JsonValue redirect{sdk::JsonValue::Object()};
    redirect.set("path", "Agreement/page1");
    redirect.set("status", 302);
    redirect.set("location", "quorin://rw?user=player&sign=abc");
    ASSERT_TRUE(server.control("next", redirect));
    web.activateLink(0);
    settle();
    EXPECT_EQ(web.pageTitle(), "rw");
    // The page stepped back to rw before the click, so an entry behind it could come just from the
    // redirected load, which must leave none.
    EXPECT_FALSE(web.canGoBack());
    // The second entry belongs to the redirect; the list keeps the first one from the link.
    EXPECT_EQ(application->openedURLs(), (std::vector<std::string>{kBoxAddress, kBoxAddress}));

    // The more button hands the page's own address to the browser.
    ASSERT_TRUE(controller->navigationItem().rightBarButtonItem());
    driver.tap(controller->moreBtn());
    EXPECT_EQ(application->openedURLs().back(), controller->url);
}

TEST_F(PyxSuWebVCTest, InANavigationControllerWithBackAndMoreButtons) {
    auto controller = page("Agreement/xieyi", true, false);
    open(controller);
    ASSERT_TRUE(shows(*controller, "xieyi"));
    // Lets the presentation finish before the picture is taken.
    driver.advance(1.0);
    // The address carries the server's port, which changes: the bar and the page's top only.
    const host::Pixels picture = driver.render();
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(picture, 0, 0, 375, 72), "sdk/su-web-page-bar",
                                           {8, 40}));
    // Starts at 88 while the bar's part ends at 72, which leaves out the strip between them.
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(picture, 0, 88, 375, 150),
                                           "sdk/su-web-page-text", {8, 40}));
}

} // namespace
