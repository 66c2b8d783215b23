#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/app/ApplicationDelegate.h"
#include "math/Rect.h"

namespace host {
class ChannelSdk;
class NotificationCenter;
class UserSystem;
} // namespace host

class RootViewController;

// The platform application delegate: creates the window, the GL view and the user
// system at launch, starts the application object, and turns every life-cycle call into
// calls on the channel aggregation SDK (first), custom engine events and the Director,
// and the user-system implementation that the user-system manager made (last).
class AppController : public host::ApplicationDelegate {
public:
    // Orientation masks.
    static constexpr int kLandscape = 24;
    static constexpr int kLandscapeAndPortrait = 26;

    // Keeps up to 32 MiB of freed heap instead of handing it back at once: the GL driver
    // frees and reallocates its vertex storage every frame, and trimming the heap top each
    // time made every frame fault those pages in again (a third of the frame with many
    // sprites on a software rasteriser). The program sets it first; the frame benchmarks too.
    static void keepFreedHeap();
    // Hands the free heap pages back to the system; a memory warning does it once the
    // game's listeners have purged their caches, so what was kept resident goes too.
    static void giveBackFreedHeap();

    // trace: log each launch step and every life-cycle custom event as it is dispatched.
    explicit AppController(bool trace = false);
    ~AppController() override;

    bool didFinishLaunching(host::Application& application) override;
    void willResignActive() override;
    void didBecomeActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;
    // Not forwarded: only the custom event, then the free heap pages go back to the system.
    void didReceiveMemoryWarning() override;
    // The URL and user-activity forms: the SDK sees each first; the user system's answer
    // counts, or true without one.
    bool openURL(const std::string& url) override;
    bool openURL(const std::string& url, const std::string& sourceApplication,
                 const std::string& annotation) override;
    bool handleOpenURL(const std::string& url) override;
    bool continueUserActivity(const std::string& activityType, const std::string& webpageURL) override;
    // Registration results go to the SDK, then the user system; deliveries to the SDK only.
    void didRegisterForRemoteNotifications(const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const std::string& error) override;
    void didReceiveRemoteNotification(const std::string& payload) override;

    // Where the interface orientation is reported, at launch and whenever the status bar
    // turns: the device-status listener unless replaced.
    using ScreenOrientationReport = std::function<void(int orientation)>;
    void setScreenOrientationReport(ScreenOrientationReport report) {
        _orientationReport = std::move(report);
    }
    // Observer of the status-bar frame change: reports the root view controller's
    // preferred orientation.
    void onScreenOrientationChanged();

    // The window-level answer: portrait too while the photo picker asks for it, else
    // the user system's answer, or landscape without one.
    int supportedInterfaceOrientationsForWindow();
    // Observer of "US_APP_CHANGE_SUPPORT_ORIENTATION".
    void changeSupportOrientation(bool needPortrait) { _needPortraitInterfaceOrientation = needPortrait; }
    bool needPortraitInterfaceOrientation() const { return _needPortraitInterfaceOrientation; }

    const gx::Rect& window() const { return _window; }
    // Samples per pixel the view asks for at launch; 0 draws without multisampling.
    void setRequestedSamples(int samples) { _requestedSamples = samples; }
    RootViewController* viewController() const { return _viewController.get(); }
    // The user-system implementation, or null when the class is not there.
    host::UserSystem* userSystem() const;

private:
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    void traceCustomEvents();

    host::ChannelSdk& _sdk;
    host::NotificationCenter* _center = nullptr;
    gx::Rect _window;
    std::unique_ptr<RootViewController> _viewController;
    ScreenOrientationReport _orientationReport;
    bool _needPortraitInterfaceOrientation = false;
    bool _trace;
    int _requestedSamples = 4;
};
