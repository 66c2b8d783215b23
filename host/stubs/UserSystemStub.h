#pragma once

#include <string>
#include <vector>

#include "host/app/ClassRegistry.h"

namespace host {

// Stand-in for the user-system implementation, the platform class that the game makes
// by its class name "UserSystemImpl" and that starts the channel aggregation SDK. The
// shell forwards its application-delegate calls to it last. It records every call by
// its selector name, in order, and answers as the phone's implementation usually does.
class UserSystemStub : public Object {
public:
    static constexpr const char* kClassName = "UserSystemImpl";

    // Makes the class known by its name; false when the name is taken already.
    static bool registerClass();
    // Writes each call of every instance to the system log too, for traced runs.
    static void setEcho(bool echo);

    bool applicationDidFinishLaunching();
    // The controller the account screens are presented from.
    void setup(const void* viewController);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    // Accepts every URL and user activity.
    bool openURL(const std::string& url);
    bool openURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation);
    bool handleOpenURL(const std::string& url);
    bool continueUserActivity(const std::string& activityType);
    void didRegisterForRemoteNotifications(const std::string& deviceToken);
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    int supportedInterfaceOrientations();

    void setSupportedInterfaceOrientations(int mask) { _orientations = mask; }
    const void* viewController() const { return _viewController; }
    // Selector names, with the URL (activity type, token, error) after a space.
    const std::vector<std::string>& calls() const { return _calls; }

private:
    void record(const std::string& call);

    std::vector<std::string> _calls;
    const void* _viewController = nullptr;
    int _orientations = 24; // landscape left and right
};

} // namespace host
