/*
 * Runs the app shell with the channel user system and checks what reaches the channel SDK over a
 * whole app life. The test sends one round of delegate calls from launch to termination, then
 * counts the recorded calls by selector. A call forwarded twice, by the shell and again by the
 * user system, would show up as a count that is too high.
 */
#include <map>
#include <string>

#include "AppTestSupport.h"
#include "game/services/UserSystemManager.h"

namespace {

class ShellOnChannel : public ShellFixture {
protected:
    // The user system class is chosen in the constructor, so it is settled before the fixture's
    // set-up and the test body run.
    ShellOnChannel() : ShellFixture(UserSystemClass::Channel) {}
};

} // namespace

TEST_F(ShellOnChannel, TheSdkSeesEachDelegateCallOnceAndStartsOnce) {
    EXPECT_TRUE(UserSystemManager::getInstance()->isInited())
        << "the implementation started the SDK at launch";
    // One trip to the background and back also brings a resign and a second activation, which the
    // counts below include.
    app->simulate(host::LifecycleCall::DidEnterBackground);
    app->simulate(host::LifecycleCall::WillEnterForeground);
    EXPECT_TRUE(app->simulateOpenURL("vostel://a"));
    EXPECT_TRUE(app->simulateOpenURL("vostel://b", "com.example.wallet", ""));
    EXPECT_TRUE(app->simulateHandleOpenURL("vostel://c"));
    EXPECT_TRUE(app->simulateContinueUserActivity("browsing", ""));
    app->simulateRemoteNotificationRegistration("0a1b");
    app->simulateRemoteNotificationRegistrationFailure("no network");
    app->simulateRemoteNotification("{}");
    EXPECT_EQ(controller.supportedInterfaceOrientationsForWindow(), AppController::kLandscape);
    app->terminate();

    // Whole maps are compared, so a selector nobody expected fails the test just as a wrong count
    // does.
    std::map<std::string, int> seen;
    for (const host::ChannelSdk::Call& call : sdkCalls())
        ++seen[call.selector];
    const std::map<std::string, int> expected = {
        {"initWithConfig:application:didFinishLaunchingWithOptions:", 1},
        // Launch, then back from the background.
        {"applicationDidBecomeActive:", 2},
        {"applicationWillResignActive:", 1},
        {"applicationDidEnterBackground:", 1},
        {"applicationWillEnterForeground:", 1},
        {"applicationWillTerminate:", 1},
        {"openURL:application:options:", 1},
        {"openURL:sourceApplication:application:annotation:", 1},
        {"openURL:application:", 1},
        {"application:continueUserActivity:restorationHandler:", 1},
        {"application:didRegisterForRemoteNotificationsWithDeviceToken:", 1},
        {"application:didFailToRegisterForRemoteNotificationsWithError:", 1},
        {"application:didReceiveRemoteNotification:", 1},
        {"application:supportedInterfaceOrientationsForWindow:", 1},
        {"channelType", 1},
    };
    EXPECT_EQ(seen, expected);
}
