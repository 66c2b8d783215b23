#pragma once

#include <string>

namespace host {

class Application;

// The application's answers to the platform's life-cycle calls.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Opens the surface and starts the game; false ends the run at once.
    virtual bool didFinishLaunching(Application& application) = 0;
    virtual void willResignActive() {}
    virtual void didBecomeActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void willTerminate() {}
    // Another program asks the application to open a URL; the four forms the platform
    // has: with options, with the source application and annotation, the older handle
    // form, and a continued user activity (its type and web page URL).
    virtual bool openURL(const std::string& url) {
        (void)url;
        return false;
    }
    virtual bool openURL(const std::string& url, const std::string& sourceApplication,
                         const std::string& annotation) {
        (void)url, (void)sourceApplication, (void)annotation;
        return false;
    }
    virtual bool handleOpenURL(const std::string& url) {
        (void)url;
        return false;
    }
    virtual bool continueUserActivity(const std::string& activityType, const std::string& webpageURL) {
        (void)activityType, (void)webpageURL;
        return false;
    }
    // Remote notifications: the registration's device token or error, and a delivery
    // (its payload as the platform's JSON text).
    virtual void didRegisterForRemoteNotifications(const std::string& deviceToken) { (void)deviceToken; }
    virtual void didFailToRegisterForRemoteNotifications(const std::string& error) { (void)error; }
    virtual void didReceiveRemoteNotification(const std::string& payload) { (void)payload; }
};

} // namespace host
