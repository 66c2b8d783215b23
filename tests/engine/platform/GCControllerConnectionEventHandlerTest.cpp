/*
 * Checks that controller connect and disconnect notifications reach the callbacks given to a
 * singleton handler. Posts go through the default notification center, and callbacks log to a
 * local vector, so the order and number of calls can be compared. Both the handler and the center
 * outlive the test, so the handler has to be destroyed before the vector goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/NotificationCenter.h"
#include "platform/GCControllerConnectionEventHandler.h"

using gx::GCControllerConnectionEventHandler;

namespace {

// The controller number travels as a long long, the type the callbacks below ask for when they
// unpack it.
void post(const char* name, long long controller) {
    host::NotificationCenter::defaultCenter().post(host::Notification{name, controller, {}});
}

} // namespace

TEST(GCControllerConnectionEventHandlerTest, NotificationsCallTheCallbacksWithTheController) {
    std::vector<std::string> calls;
    GCControllerConnectionEventHandler* handler = GCControllerConnectionEventHandler::getInstance();
    EXPECT_EQ(handler, GCControllerConnectionEventHandler::getInstance());

    // Idle until callbacks are given.
    post(gx::kGCControllerDidConnectNotification, 1);
    EXPECT_TRUE(calls.empty());

    // Builds a callback that logs its tag and the controller number, so "up" with controller 7
    // gives "up7".
    auto named = [&calls](const char* what) {
        return [&calls, what](const host::NotificationValue& controller) {
            calls.push_back(std::string(what) + std::to_string(std::get<long long>(controller)));
        };
    };
    handler->observerConnection(named("up"), named("down"));
    post(gx::kGCControllerDidConnectNotification, 7);
    post(gx::kGCControllerDidDisconnectNotification, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"up7", "down7"}));

    // A second registration replaces the callbacks and observes twice.
    calls.clear();
    handler->observerConnection(named("on"), named("off"));
    post(gx::kGCControllerDidConnectNotification, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"on3", "on3"}));

    // Empty callbacks are a caller error, reported, not a crash.
    calls.clear();
    handler->observerConnection(nullptr, nullptr);
    // The earlier observers are still registered, so this post does reach the handler, which must
    // cope with having no callback to call.
    post(gx::kGCControllerDidDisconnectNotification, 3);
    EXPECT_TRUE(calls.empty());

    // Destroyed: nothing observes any more, and a new instance starts idle.
    GCControllerConnectionEventHandler::destroyInstance();
    handler = GCControllerConnectionEventHandler::getInstance();
    post(gx::kGCControllerDidConnectNotification, 4);
    EXPECT_TRUE(calls.empty());
    GCControllerConnectionEventHandler::destroyInstance();
}
