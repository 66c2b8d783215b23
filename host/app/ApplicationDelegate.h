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
    // Another program asks the application to open a URL.
    virtual bool openURL(const std::string& url) {
        (void)url;
        return false;
    }
};

} // namespace host
