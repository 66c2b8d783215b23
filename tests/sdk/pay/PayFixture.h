#pragma once

// The pay centre on a driven view kit against the fake account server: the game window's
// root controller presents it, the server answers the method list per account.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/SdkTestSupport.h"

#include "sdk/core/ShareVale.h"
#include "sdk/kits/HttpSession.h"
#include "sdk/pay/PendingOrder.h"
#include "sdk/pay/PyxNewPayVC.h"
#include "sdk/usercenter/DovHelperBtn.h"

#include "host/app/MainQueue.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationController.h"
#include "host/ui/View.h"
#include "host/ui/ViewController.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

class PayFixture : public ::testing::Test {
protected:
    static constexpr const char* kPayer = "pay_player";

    sdktest::FakeAccountServer server;
    std::unique_ptr<testsupport::ViewKitDriver> driver;
    std::shared_ptr<host::ViewController> root = std::make_shared<host::ViewController>();
    // What the order's callbacks heard: {message, code, money} or {message, money}.
    std::vector<std::vector<std::string>> failures;
    std::vector<std::vector<std::string>> successes;

    // The 375 x 667 portrait phone at one pixel a point, as the goldens are drawn.
    static testsupport::DeviceProfile goldenPhone() { return {{375, 667}, 1.0, 0.0, "12.0"}; }

    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        ASSERT_TRUE(sdktest::installSdkArtwork());
        sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
        session.setUserName(std::string(kPayer));
        session.isHideSuspend = false;
        useDevice(goldenPhone());
    }

    void TearDown() override {
        closePage();
        sdk::DovHelperBtn::destroyShared();
        driver.reset();
        sdk::ShareVale::sharedInstance().setUserName(std::nullopt);
    }

    void useDevice(const testsupport::DeviceProfile& profile) {
        closePage();
        sdk::DovHelperBtn::destroyShared();
        driver.reset();
        driver = std::make_unique<testsupport::ViewKitDriver>(profile);
        root = std::make_shared<host::ViewController>();
        root->view().setBackgroundColor(host::Color::rgb(60, 90, 60));
        driver->kit().gameWindow().setRootViewController(root);
        driver->kit().makeKey(&driver->kit().gameWindow());
    }

    // What the server lists for this account; a key left out is left out of the reply.
    void offer(const sdk::JsonValue::Array& methods, const sdk::JsonValue& discount = sdk::JsonValue("1"),
               const sdk::JsonValue::Array& coupons = {}) {
        sdk::JsonValue order{sdk::JsonValue::Object()};
        order.set("name", kPayer);
        order.set("methods", methods);
        order.set("ttb", "1234");
        order.set("djq", "56.5");
        order.set("xingbi", 7);
        order.set("discount", discount);
        order.set("coupons", coupons);
        ASSERT_TRUE(server.control("pay", order));
    }

    void script(const std::string& path, sdk::JsonValue order) {
        order.set("path", path);
        ASSERT_TRUE(server.control("next", order));
    }

    void request(const std::string& amount) {
        sdk::PyxNewPayVC::loadToPayVCWithroleid(
            std::string("role-1"), std::string("zone-2"), amount, std::string("cp-9"),
            std::string("钻石礼包"), std::string("60钻石"),
            [this](const std::string& message, const std::string& money) {
                successes.push_back({message, money});
            },
            [this](const std::string& message, const std::string& code, const std::string& money) {
                failures.push_back({message, code, money});
            });
    }

    // Requests the amount and waits for the page and its method list.
    std::shared_ptr<sdk::PyxNewPayVC> open(const std::string& amount) {
        EXPECT_FALSE(sdk::PyxNewPayVC::current()) << "a page is still open";
        const std::size_t before = server.log().size();
        request(amount);
        auto page = sdk::PyxNewPayVC::current();
        EXPECT_TRUE(page) << amount;
        if (page)
            settle(sdk::PyxNewPayVC::kMethodsPath, before);
        driver->advance(1.0);
        return page;
    }

    void closePage() {
        if (auto page = sdk::PyxNewPayVC::current()) {
            // What covers the page (the coupon picker) goes first, as the player closes it.
            host::NavigationController* nav = page->navigationController();
            if (host::ViewController* over = nav ? nav->presentedViewController() : nullptr) {
                over->dismiss(false);
                if (driver)
                    driver->advance(1.0);
            }
            page->popAction();
            if (driver)
                driver->advance(1.0);
        }
    }

    // The last logged request of `path` after `before`, once its reply was handled.
    sdk::JsonValue settle(const std::string& path, std::size_t before = 0) {
        sdk::JsonValue found;
        sdktest::runUntil([&] {
            const auto log = server.log();
            for (std::size_t i = before; i < log.size(); ++i)
                if (log[i]["path"].text() == path)
                    found = log[i]["request"];
            return found.isPresent();
        });
        EXPECT_TRUE(sdktest::settleTransfers()) << "the answer to " << path << " never came";
        return found;
    }

    static std::string text(const host::Label* label) { return label ? label->text() : "(no label)"; }

    bool toasted(const std::string& text) const { return driver->findByText(text) != nullptr; }
};
