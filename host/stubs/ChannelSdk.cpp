#include "host/stubs/ChannelSdk.h"

#include "host/device/SystemLog.h"

namespace host {

ChannelSdk& ChannelSdk::defaultInstance() {
    static ChannelSdk instance;
    return instance;
}

void ChannelSdk::record(const char* selector, const std::string& argument) {
    _calls.push_back(Call{selector, argument});
    if (_echo)
        SystemLog::write(
            ("channel sdk: " + std::string(selector) + (argument.empty() ? "" : " " + argument)).c_str());
}

void ChannelSdk::applicationWillResignActive() {
    record("applicationWillResignActive:");
}

void ChannelSdk::applicationDidBecomeActive() {
    record("applicationDidBecomeActive:");
}

void ChannelSdk::applicationDidEnterBackground() {
    record("applicationDidEnterBackground:");
}

void ChannelSdk::applicationWillEnterForeground() {
    record("applicationWillEnterForeground:");
}

void ChannelSdk::applicationWillTerminate() {
    record("applicationWillTerminate:");
}

bool ChannelSdk::openURL(const std::string& url) {
    record("openURL:application:options:", url);
    return false;
}

bool ChannelSdk::openURL(const std::string& url, const std::string& /*sourceApplication*/,
                         const std::string& /*annotation*/) {
    record("openURL:sourceApplication:application:annotation:", url);
    return false;
}

bool ChannelSdk::handleOpenURL(const std::string& url) {
    record("openURL:application:", url);
    return false;
}

bool ChannelSdk::continueUserActivity(const std::string& activityType) {
    record("application:continueUserActivity:restorationHandler:", activityType);
    return false;
}

void ChannelSdk::didRegisterForRemoteNotifications(const std::string& deviceToken) {
    record("application:didRegisterForRemoteNotificationsWithDeviceToken:", deviceToken);
}

void ChannelSdk::didFailToRegisterForRemoteNotifications(const std::string& error) {
    record("application:didFailToRegisterForRemoteNotificationsWithError:", error);
}

void ChannelSdk::didReceiveRemoteNotification(const std::string& payload) {
    record("application:didReceiveRemoteNotification:", payload);
}

int ChannelSdk::supportedInterfaceOrientations() {
    record("application:supportedInterfaceOrientationsForWindow:");
    return 0;
}

} // namespace host
