#pragma once

#include <memory>
#include <string>

#include "host/app/ApplicationDelegate.h"
#include "math/Rect.h"

namespace host {
class ChannelSdk;
class NotificationCenter;
class UserSystemStub;
} // namespace host

class RootViewController;

// The platform application delegate: creates the window, the GL view and the user
// system at launch, starts the application object, and turns every life-cycle call into
// calls on the channel aggregation SDK (first), custom engine events and the Director,
// and the user-system implementation (last).
class AppController : public host::ApplicationDelegate {
public:
    // Orientation masks.
    static constexpr int kLandscape = 24;
    static constexpr int kLandscapeAndPortrait = 26;

    // trace: log each launch step and every life-cycle custom event as it is dispatched.
    explicit AppController(bool trace = false);
    ~AppController() override;

    bool didFinishLaunching(host::Application& application) override;
    void willResignActive() override;
    void didBecomeActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;
    // Not forwarded: only the custom event.
    void didReceiveMemoryWarning() override;
    // The SDK sees it first; the user system's answer counts, or true without one.
    bool openURL(const std::string& url) override;

    // The window-level answer: portrait too while the photo picker asks for it, else
    // the user system's answer, or landscape without one.
    int supportedInterfaceOrientationsForWindow();
    // Observer of "US_APP_CHANGE_SUPPORT_ORIENTATION".
    void changeSupportOrientation(bool needPortrait) { _needPortraitInterfaceOrientation = needPortrait; }
    bool needPortraitInterfaceOrientation() const { return _needPortraitInterfaceOrientation; }

    const gx::Rect& window() const { return _window; }
    RootViewController* viewController() const { return _viewController.get(); }
    // The user-system implementation, or null when the class is not there.
    host::UserSystemStub* userSystem() const { return _userSystem.get(); }

private:
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    void traceCustomEvents();

    host::ChannelSdk& _sdk;
    host::NotificationCenter* _center = nullptr;
    gx::Rect _window;
    std::unique_ptr<RootViewController> _viewController;
    std::unique_ptr<host::UserSystemStub> _userSystem;
    bool _needPortraitInterfaceOrientation = false;
    bool _trace;
};
