#pragma once

#include <string>

#include "host/app/ClassRegistry.h"

namespace host {

// The user-system implementation as the shell sees it: a platform class made by its name
// "UserSystemImpl" that answers the application-delegate calls the shell forwards to it
// after the channel aggregation SDK has had them. The game library registers the real
// one; UserSystemStub records the calls for host tests.
class UserSystem : public Object {
public:
    static constexpr const char* kClassName = "UserSystemImpl";

    virtual bool applicationDidFinishLaunching() = 0;
    // The controller the account screens are presented from.
    virtual void setup(const void* viewController) = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationWillTerminate() = 0;
    virtual bool openURL(const std::string& url) = 0;
    virtual bool openURL(const std::string& url, const std::string& sourceApplication,
                         const std::string& annotation) = 0;
    virtual bool handleOpenURL(const std::string& url) = 0;
    virtual bool continueUserActivity(const std::string& activityType) = 0;
    virtual void didRegisterForRemoteNotifications(const std::string& deviceToken) = 0;
    virtual void didFailToRegisterForRemoteNotifications(const std::string& error) = 0;
    virtual int supportedInterfaceOrientations() = 0;
};

} // namespace host
