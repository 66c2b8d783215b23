// The login window's web panel against the fake account server over verified TLS.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/ShareVale.h"
#include "sdk/login/PyxLoginWebView.h"
#include "sdk/ui/ViewExtension.h"

#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TextField.h"
#include "host/ui/WebView.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the panel hands to the browser; made before the driver, whose kit is then
// the current one.
std::unique_ptr<host::Application> headlessApp(host::NotificationCenter& center) {
    host::ApplicationConfig config;
    config.headless = true;
    return std::make_unique<host::Application>(config, center);
}

class PyxLoginWebViewTest : public ::testing::Test {
protected:
    sdktest::FakeAccountServer server;
    host::NotificationCenter center;
    std::unique_ptr<host::Application> application = headlessApp(center);
    testsupport::ViewKitDriver driver{testsupport::DeviceProfile{{375, 667}, 1.0}};
    std::shared_ptr<sdk::PyxLoginWebView> panel;

    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(sdktest::installSdkArtwork());
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        sdk::PyxLoginWebView::registerLayout();
        panel = std::dynamic_pointer_cast<sdk::PyxLoginWebView>(
            sdk::ViewExtension::ViewFromXib("PyxLoginWebView"));
        ASSERT_TRUE(panel);
        panel->setCenter({187.5, 333.5});
        driver.kit().gameWindow().addSubview(panel);
    }

    bool shows(const std::string& title) {
        return sdktest::runUntil([&] {
            driver.advance(0.02);
            return !panel->webView()->isLoading() && panel->webView()->pageTitle() == title;
        });
    }
};

TEST_F(PyxLoginWebViewTest, TitlePageAndMoreButtonAsEachUseSetsThem) {
    EXPECT_FALSE(panel->webView()->isOpaque());
    panel->setName("防沉迷系统详情");
    panel->setIsShowMore(false);
    panel->setUrl(server.baseURL() + "Agreement/Information2");
    EXPECT_EQ(panel->titleL()->text(), "防沉迷系统详情");
    EXPECT_TRUE(panel->moreBtn()->isHidden());
    ASSERT_TRUE(shows("Information2"));

    // A tap on the link follows it inside the panel.
    driver.advance(0.5);
    host::View* web = panel->webView();
    bool followed = false;
    for (double y = 60; y < 160 && !followed; y += 6) {
        driver.tapAt(web->convertTo({20, y}, nullptr));
        followed = panel->webView()->isLoading();
    }
    ASSERT_TRUE(followed) << "no link under the taps";
    ASSERT_TRUE(shows("page1"));

    // The same panel again: new title, new address, the more button back.
    panel->setName("实名奖励领取");
    panel->setIsShowMore(true);
    panel->setUrl(server.baseURL() + "Agreement/xieyi");
    EXPECT_FALSE(panel->moreBtn()->isHidden());
    ASSERT_TRUE(shows("xieyi"));
    driver.tap(*panel->moreBtn());
    EXPECT_EQ(application->openedURLs(), std::vector<std::string>{server.baseURL() + "Agreement/xieyi"});

    // A text that is no URL: the page stays blank-or-as-was and the more button does nothing.
    panel->setUrl("奖励页");
    sdktest::runUntil([&] { return !panel->webView()->isLoading(); });
    driver.tap(*panel->moreBtn());
    EXPECT_EQ(application->openedURLs().size(), 1u);

    // Back only takes the panel off the screen.
    host::Window* window = panel->window();
    driver.tap(*driver.findByIdentifier("backBtn"));
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(panel->webView()->pageTitle(), "xieyi");
    EXPECT_NE(window, nullptr);
}

TEST_F(PyxLoginWebViewTest, OverTheRealNameForm) {
    // A form under the panel, as the login window shows it.
    host::Window& screen = driver.kit().gameWindow();
    screen.setBackgroundColor(host::Color::rgb(90, 130, 200));
    auto form = std::make_shared<host::View>(host::Rect(27.5, 150, 320, 360));
    form->setBackgroundColor(host::Color::white());
    for (int i = 0; i < 2; ++i) {
        auto field = std::make_shared<host::TextField>(host::Rect(20, 80 + 60 * i, 280, 40));
        field->setPlaceholder(i == 0 ? "请输入真实姓名" : "请输入身份证号");
        field->setBackgroundColor(host::Color::grey(0.95));
        form->addSubview(field);
    }
    screen.insertSubviewBelow(form, panel.get());
    panel->setName("防沉迷系统详情");
    panel->setIsShowMore(false);
    panel->setUrl(server.baseURL() + "Agreement/Information2");
    ASSERT_TRUE(shows("Information2"));
    driver.advance(0.5);
    // The page's address carries the server's port: it is blanked before comparing.
    auto address = std::make_shared<host::View>(host::Rect(0, 30, 340, 13));
    address->setBackgroundColor(host::Color::white());
    panel->webView()->addSubview(address);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "sdk/login-web-view", {8, 40}));
}

} // namespace
