/*
 * Gives each test a fresh device, a signed-in session and a server of its own, then walks the path
 * from floating button to open centre. A test first arranges server replies, calls loggedIn() and
 * then openCentre(); useDevice() has to come before these, as it throws away the screen and
 * button. Driver time moves on when advance() is called, while requests are real transfers, so the
 * helpers combine both: they advance the driver and then wait in settle(). The usual pattern is to
 * note the size of the server's log, act, and pass that size on as `before`.
 */
#pragma once

// The user centre on a driven 375 x 667 phone against the fake account server: a login
// through the channel adapter shows the floating button, whose tap presents the centre from
// the game window's root controller.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/SdkTestSupport.h"

#include "sdk/core/ChannelAdapter.h"
#include "sdk/core/ChannelAdapterState.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/HttpSession.h"
#include "sdk/login/PyxLoginVC.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/DovHelperBtn.h"
#include "sdk/usercenter/PyxSuTabBarVC.h"
#include "sdk/usercenter/PyxSuUserVC.h"

#include "host/app/MainQueue.h"
#include "host/stubs/ChannelCooperation.h"
#include "host/ui/NavigationController.h"
#include "host/ui/View.h"
#include "host/ui/ViewController.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

class UserCentreFixture : public ::testing::Test {
protected:
    static constexpr const char* kPlayer = "uc_player";

    // Declared first and so destroyed last, after the driver and the root controller.
    sdktest::FakeAccountServer server;
    std::unique_ptr<testsupport::ViewKitDriver> driver;
    std::shared_ptr<host::ViewController> root;
    // What the login's failure callback heard: {message, code}.
    std::vector<std::vector<std::string>> failures;

    // The 375 x 667 portrait phone at one pixel a point, as the goldens are drawn.
    static testsupport::DeviceProfile goldenPhone() { return {{375, 667}, 1.0, 0.0, "12.0"}; }

    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        ASSERT_TRUE(sdktest::installSdkArtwork());
        // Follows the artwork installation, so that images looked up by an earlier test are not
        // reused.
        sdk::ImagePyxColor::clearImageCache();
        // The session is a process-wide singleton, so everything a test depends on is set again
        // here.
        sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
        session.setUserName(std::string(kPlayer));
        session.setGameID(std::string("77"));
        session.isHideSuspend = false;
        session.setIsNotAutoLogin(false);
        // Comes last, once server, artwork and session are ready for the views it creates.
        useDevice(goldenPhone());
    }

    void TearDown() override {
        // The order matters: closing needs the driver, which moves the dismissal on, and requests
        // still running are waited for before the driver goes.
        closeCentre();
        sdk::DovHelperBtn::destroyShared();
        sdk::HttpSession::shared().waitForIdle(sdktest::kPatience);
        driver.reset();
        sdk::ShareVale::sharedInstance().setUserName(std::nullopt);
        sdk::ShareVale::sharedInstance().isHideSuspend = false;
    }

    void useDevice(const testsupport::DeviceProfile& profile) {
        // Takes the old device down in the same order as TearDown(). On the first call from
        // SetUp() there is no driver yet, and closeCentre() returns at once.
        closeCentre();
        sdk::DovHelperBtn::destroyShared();
        driver.reset();
        driver = std::make_unique<testsupport::ViewKitDriver>(profile);
        root = std::make_shared<host::ViewController>();
        root->view().setBackgroundColor(host::Color::rgb(60, 90, 60));
        driver->kit().gameWindow().setRootViewController(root);
        driver->kit().makeKey(&driver->kit().gameWindow());
    }

    // The floating button after a login: the button's failure callback records.
    void loggedIn() {
        sdk::DovHelperBtn::show();
        sdk::DovHelperBtn& button = sdk::DovHelperBtn::shared();
        // The callback captures the fixture, so the button must not outlive it; TearDown()
        // destroys the shared button.
        button.FailedBlock = [this](const std::string& message, const std::string& code) {
            failures.push_back({message, code});
        };
        button.startTimer();
    }

    // Taps the floating button and waits for the centre and the profile's data.
    sdk::PyxSuTabBarVC* openCentre() {
        const std::size_t before = server.log().size();
        // On the visible half of the resting button.
        const host::Point middle = sdk::DovHelperBtn::shared().center();
        // The button may rest partly beyond the right edge, so the tap is held 10 points inside
        // it: a centre at x = 375 on a 375-point screen is tapped at 365.
        driver->tapAt({std::min(middle.x, driver->kit().screenSize().width - 10), middle.y});
        driver->advance(1.0);
        sdk::PyxSuTabBarVC* centre = this->centre();
        EXPECT_NE(centre, nullptr) << "the tap opens no user centre";
        // Skipped when no centre opened, since waiting for its request would use up the whole
        // patience.
        if (centre)
            settle(sdk::PyxSuUserVC::kHomePath, before);
        driver->advance(1.0);
        return centre;
    }

    sdk::PyxSuTabBarVC* centre() const {
        // Null before the centre is presented and after it is closed, which is how tests tell that
        // it has gone.
        return root ? dynamic_cast<sdk::PyxSuTabBarVC*>(root->presentedViewController()) : nullptr;
    }

    // Returns the bottom page of the tab's navigation stack, whatever has been pushed above it. A
    // closed centre, an index out of range, an empty stack or another page class all give null.
    template <class Page> Page* tabRoot(std::size_t index) const {
        sdk::PyxSuTabBarVC* tabs = centre();
        if (!tabs || index >= tabs->viewControllers().size())
            return nullptr;
        auto* nav = dynamic_cast<host::NavigationController*>(tabs->viewControllers()[index].get());
        if (!nav || nav->viewControllers().empty())
            return nullptr;
        return dynamic_cast<Page*>(nav->viewControllers().front().get());
    }

    sdk::PyxSuUserVC* profile() const { return tabRoot<sdk::PyxSuUserVC>(0); }

    host::NavigationController* profileNav() const {
        sdk::PyxSuUserVC* page = profile();
        return page ? page->navigationController() : nullptr;
    }

    void closeCentre() {
        if (!root || !driver)
            return;
        if (root->presentedViewController()) {
            root->dismiss(false);
            // Gives the dismissal time to finish, so that the next step finds nothing presented.
            driver->advance(1.0);
        }
    }

    // The last logged request of `path` after `before`, once its reply was handled.
    sdk::JsonValue settle(const std::string& path, std::size_t before = 0,
                          double seconds = sdktest::kPatience) {
        sdk::JsonValue found;
        // The log is scanned again from `before` on each poll, and a later match overwrites an
        // earlier one. With `before` = 7, entries 0 to 6 are ignored.
        sdktest::runUntil(
            [&] {
                const auto log = server.log();
                for (std::size_t i = before; i < log.size(); ++i)
                    if (log[i]["path"].text() == path)
                        found = log[i]["request"];
                return found.isPresent();
            },
            seconds);
        EXPECT_TRUE(sdktest::settleTransfers()) << "the answer to " << path << " never came";
        // A request in the log does not mean that its answer has been handled. The transfers are
        // finished first, then the main queue is drained to run what they posted there.
        host::MainQueue::main().drain();
        return found;
    }

    // How many requests of `path` the server logged after `before`.
    std::size_t count(const std::string& path, std::size_t before = 0) const {
        // Counts what is logged now and does not wait, so callers let the traffic settle first.
        const auto log = server.log();
        std::size_t n = 0;
        for (std::size_t i = before; i < log.size(); ++i)
            n += log[i]["path"].text() == path;
        return n;
    }

    void script(const std::string& path, const sdk::JsonValue& reply) {
        sdk::JsonValue order{sdk::JsonValue::Object()};
        order.set("path", path);
        order.set("reply", reply);
        // A failed ASSERT in a helper leaves the helper, not the test, which carries on with the
        // failure recorded.
        ASSERT_TRUE(server.control("next", order));
    }

    void scriptCut(const std::string& path) {
        sdk::JsonValue order{sdk::JsonValue::Object()};
        order.set("path", path);
        // Used for a transport failure: the client gets no usable reply, unlike a refusal sent
        // through script().
        order.set("cut", true);
        ASSERT_TRUE(server.control("next", order));
    }

    void home(const sdk::JsonValue& fields) {
        sdk::JsonValue order = fields;
        // Ties the order to the player that SetUp() signs in; the copy above leaves the caller's
        // fields unchanged.
        order.set("name", kPlayer);
        ASSERT_TRUE(server.control("home", order));
    }

    // A view's frame in its window: where the player sees it.
    static host::Rect inWindow(const host::View& view) {
        const host::Point origin = view.convertTo({0, 0}, nullptr);
        return {origin.x, origin.y, view.bounds().width, view.bounds().height};
    }

    // Looks at the screen as it is and does not move time on, so it has to be asked while the
    // toast is still showing.
    bool toasted(const std::string& text) const { return driver->findByText(text) != nullptr; }
    void clearToasts() { driver->advance(3.0); }
};
