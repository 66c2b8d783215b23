#pragma once

#include <string>
#include <vector>

namespace host {

// Stand-in for the channel aggregation SDK, a closed vendor library on the phone that
// the shell hands its application-delegate calls to before it handles them itself. It
// records every call by its selector name, in order, and answers as a library with
// nothing to do with the call would; the shell ignores its answers.
class ChannelSdk {
public:
    struct Call {
        std::string selector;
        std::string argument; // the URL, activity type, token, error or payload; else empty
    };

    static ChannelSdk& defaultInstance();

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    bool openURL(const std::string& url);
    bool openURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation);
    bool handleOpenURL(const std::string& url);
    bool continueUserActivity(const std::string& activityType);
    void didRegisterForRemoteNotifications(const std::string& deviceToken);
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    void didReceiveRemoteNotification(const std::string& payload);
    // Orientation mask; 0 leaves the choice to the application.
    int supportedInterfaceOrientations();

    const std::vector<Call>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }
    // Also writes each call to the system log, for runs that trace the life cycle.
    void setEcho(bool echo) { _echo = echo; }

private:
    void record(const char* selector, const std::string& argument = std::string());

    std::vector<Call> _calls;
    bool _echo = false;
};

} // namespace host
