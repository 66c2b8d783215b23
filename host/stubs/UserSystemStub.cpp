#include "host/stubs/UserSystemStub.h"

#include <atomic>

#include "host/device/SystemLog.h"

namespace host {

namespace {

std::atomic<bool> s_echo{false};

} // namespace

bool UserSystemStub::registerClass() {
    return ClassRegistry::shared().add(kClassName,
                                       [] { return std::unique_ptr<Object>(new UserSystemStub()); });
}

void UserSystemStub::setEcho(bool echo) {
    s_echo = echo;
}

void UserSystemStub::record(const std::string& call) {
    _calls.push_back(call);
    if (s_echo)
        SystemLog::write(("user system: " + call).c_str());
}

bool UserSystemStub::applicationDidFinishLaunching() {
    record("application:didFinishLaunchingWithOptions:");
    return true;
}

void UserSystemStub::setup(const void* viewController) {
    _viewController = viewController;
    record("setup:");
}

void UserSystemStub::applicationWillResignActive() {
    record("applicationWillResignActive:");
}

void UserSystemStub::applicationDidBecomeActive() {
    record("applicationDidBecomeActive:");
}

void UserSystemStub::applicationDidEnterBackground() {
    record("applicationDidEnterBackground:");
}

void UserSystemStub::applicationWillEnterForeground() {
    record("applicationWillEnterForeground:");
}

void UserSystemStub::applicationWillTerminate() {
    record("applicationWillTerminate:");
}

bool UserSystemStub::openURL(const std::string& url) {
    record("application:openURL:options: " + url);
    return true;
}

bool UserSystemStub::openURL(const std::string& url, const std::string& /*sourceApplication*/,
                             const std::string& /*annotation*/) {
    record("application:openURL:sourceApplication:annotation: " + url);
    return true;
}

bool UserSystemStub::handleOpenURL(const std::string& url) {
    record("application:handleOpenURL: " + url);
    return true;
}

bool UserSystemStub::continueUserActivity(const std::string& activityType) {
    record("application:continueUserActivity:restorationHandler: " + activityType);
    return true;
}

void UserSystemStub::didRegisterForRemoteNotifications(const std::string& deviceToken) {
    record("application:didRegisterForRemoteNotificationsWithDeviceToken: " + deviceToken);
}

void UserSystemStub::didFailToRegisterForRemoteNotifications(const std::string& error) {
    record("application:didFailToRegisterForRemoteNotificationsWithError: " + error);
}

int UserSystemStub::supportedInterfaceOrientations() {
    record("application:supportedInterfaceOrientationsForWindow:");
    return _orientations;
}

} // namespace host
