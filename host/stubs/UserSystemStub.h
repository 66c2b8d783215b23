#pragma once

#include <string>
#include <vector>

#include "host/stubs/UserSystem.h"

namespace host {

// A recording user-system implementation for host and shell tests, registered under the
// same class name as the game's. It records every call by its selector name, in order,
// and answers as the phone's implementation usually does.
class UserSystemStub : public UserSystem {
public:
    // Makes the class known by its name; false when the name is taken already.
    static bool registerClass();
    // Writes each call of every instance to the system log too, for traced runs.
    static void setEcho(bool echo);

    bool applicationDidFinishLaunching() override;
    // The controller the account screens are presented from.
    void setup(const void* viewController) override;
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;
    // Accepts every URL and user activity.
    bool openURL(const std::string& url) override;
    bool openURL(const std::string& url, const std::string& sourceApplication,
                 const std::string& annotation) override;
    bool handleOpenURL(const std::string& url) override;
    bool continueUserActivity(const std::string& activityType) override;
    void didRegisterForRemoteNotifications(const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const std::string& error) override;
    int supportedInterfaceOrientations() override;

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
