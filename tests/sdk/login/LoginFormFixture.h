#pragma once

// The login pages and account forms on a driven view kit, against the fake account
// server: forms come from their nibs, text is typed through the kit's keyboard.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sdk/SdkTestSupport.h"

#include "sdk/kits/HttpSession.h"
#include "sdk/login/LoginLayouts.h"
#include "sdk/ui/ViewExtension.h"

#include "host/app/MainQueue.h"
#include "host/input/TouchInput.h"
#include "host/ui/TextEditor.h"
#include "host/ui/View.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

class LoginFormFixture : public ::testing::Test {
protected:
    // The game under the kit: the fingers no view takes.
    struct GameTouches : host::TouchSink {
        int began = 0;
        void handleTouches(host::TouchPhase phase, const host::TouchPoint*, std::size_t) override {
            began += phase == host::TouchPhase::Began;
        }
    };

    sdktest::FakeAccountServer server;
    GameTouches game;
    // By default the 300 x 310 card the forms are made for.
    testsupport::ViewKitDriver driver;

    LoginFormFixture() : LoginFormFixture(host::Size{300, 310}) {}
    explicit LoginFormFixture(host::Size screen) : driver(screen, 1.0, &game) {}

    void SetUp() override {
        sdktest::sandbox();
        ASSERT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
        sdk::LoginLayouts::registerAll();
    }

    template <class V> std::shared_ptr<V> show(const std::string& nib, host::View* on = nullptr) {
        auto view = std::dynamic_pointer_cast<V>(sdk::ViewExtension::ViewFromXib(nib));
        EXPECT_TRUE(view) << nib;
        if (view)
            (on ? *on : driver.kit().gameWindow()).addSubview(view);
        return view;
    }

    static host::View* find(const host::View& root, const std::string& identifier) {
        for (const auto& sub : root.subviews()) {
            if (sub->accessibilityIdentifier() == identifier)
                return sub.get();
            if (host::View* deeper = find(*sub, identifier))
                return deeper;
        }
        return nullptr;
    }

    // The form's view with the identifier (its outlet or action name).
    host::View& outlet(const host::View& form, const std::string& identifier) {
        host::View* found = find(form, identifier);
        EXPECT_TRUE(found) << "no outlet " << identifier;
        return found ? *found : const_cast<host::View&>(form);
    }

    void type(host::View& field, const std::string& text) {
        driver.tap(field);
        driver.textInput().insertText(text);
    }

    bool toasted(const std::string& text) const { return driver.findByText(text) != nullptr; }

    // Lets the toasts of the last step fade away.
    void clearToasts() { driver.advance(3.0); }

    // The last logged request of `path`, once it arrived and its reply was handled.
    sdk::JsonValue settle(const std::string& path, std::size_t before = 0) {
        sdk::JsonValue found;
        sdktest::runUntil([&] {
            const auto log = server.log();
            if (log.size() <= before)
                return false;
            for (std::size_t i = before; i < log.size(); ++i)
                if (log[i]["path"].text() == path)
                    found = log[i]["request"];
            return found.isPresent();
        });
        EXPECT_TRUE(sdktest::settleTransfers()) << "the answer to " << path << " never came";
        return found;
    }

    sdk::JsonValue scriptedReply(const std::string& path, const sdk::JsonValue& reply) {
        sdk::JsonValue order{sdk::JsonValue::Object()};
        order.set("path", path);
        order.set("reply", reply);
        EXPECT_TRUE(server.control("next", order));
        return order;
    }

    void scriptCut(const std::string& path) {
        sdk::JsonValue order{sdk::JsonValue::Object()};
        order.set("path", path);
        order.set("cut", true);
        EXPECT_TRUE(server.control("next", order));
    }
};
