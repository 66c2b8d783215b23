#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/FrameClock.h"
#include "host/app/LifecycleCall.h"
#include "host/app/UrlOpener.h"
#include "host/input/TouchInput.h"
#include "host/surface/SurfaceFactory.h"
#include "host/surface/SurfaceListener.h"
#include "host/text/TextInput.h"

namespace host {

class ApplicationDelegate;
class NotificationCenter;
class ViewKit;

// Names of the platform notifications posted after each life-cycle call.
constexpr const char* kAppDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
constexpr const char* kAppWillResignActiveNotification = "ApplicationWillResignActiveNotification";
constexpr const char* kAppDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
constexpr const char* kAppDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
constexpr const char* kAppWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
constexpr const char* kAppDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
constexpr const char* kAppWillTerminateNotification = "ApplicationWillTerminateNotification";
// Posted when the status bar turns with the device (see simulateStatusBarOrientation).
constexpr const char* kAppDidChangeStatusBarFrameNotification =
    "ApplicationDidChangeStatusBarFrameNotification";

struct ApplicationConfig {
    bool headless = false;               // never open a window, even with a display
    int frames = -1;                     // 0 or more: a deterministic run of exactly this many ticks
    double dt = 1.0 / 60.0;              // delta time of every deterministic frame
    bool launchURLs = false;             // hand http/https URLs to xdg-open (off for tests)
    std::vector<SimulatedCall> simulate; // delivered one per tick from the first tick on
};

// The running application: owns the surface, the frame clock and the input
// sources, runs the loop and turns window events and simulated calls into
// the delegate's life-cycle calls. The main queue is drained once a tick, before the
// frame; in a deterministic run its clock is the frame clock's. The state moves as the phone's does:
// going to the background from active resigns first, coming back from the
// background enters the foreground and then becomes active; a call that
// does not change the state is not delivered.
class Application {
public:
    enum class State { NotRunning, Active, Inactive, Background };

    explicit Application(ApplicationConfig config = {});
    Application(ApplicationConfig config, NotificationCenter& center);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application now alive, or null.
    static Application* shared();

    // launch, then ticks until a quit request or the deterministic frame count,
    // then terminate. 0 on a normal end, 1 when launching failed.
    int run(ApplicationDelegate& delegate);

    // For tests and run(): didFinishLaunching, then didBecomeActive.
    bool launch(ApplicationDelegate& delegate);
    // Runs up to n ticks (events, one queued life-cycle call, one frame); stops early on a quit
    // request. Answers the frames delivered.
    int step(int ticks);
    void requestQuit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }
    // willTerminate, then the surface closes. Nothing when not launched.
    void terminate();

    // Opens the surface through the factory (headless when the config says so) and
    // connects its events; replaces an open one. Null with the reason on failure.
    Surface* openSurface(SurfaceConfig config, std::string* reason = nullptr);
    Surface* surface() const { return _surface.get(); }
    void closeSurface();

    FrameClock& frameClock() { return _clock; }
    TouchInput& touchInput() { return _touch; }
    TextInput& textInput() { return _text; }
    // The direction pad: a key goes down and up at once, to the handler the engine sets
    // (dropped without one); the window's arrow keys and injected keys arrive here.
    void setDirectionKeyHandler(std::function<void(SurfaceKey)> handler) {
        _directionKeys = std::move(handler);
    }
    void pressDirectionKey(SurfaceKey key) {
        if (_directionKeys)
            _directionKeys(key);
    }
    // The native views over the game: asked first about every finger, drawn over every
    // frame; its game window follows the surface's size.
    ViewKit& viewKit() { return *_kit; }
    NotificationCenter& notificationCenter() { return _center; }
    const ApplicationConfig& config() const { return _config; }

    State state() const { return _state; }
    // Delivers a call now, through the state rules above; a network state goes to the
    // reachability monitor, an orientation to the status bar.
    void simulate(SimulatedCall call);
    // Queues calls for delivery one per tick.
    void queueLifecycle(const std::vector<SimulatedCall>& calls);
    // Another program asks us to open a URL, in one of the platform's forms, or hands over
    // a user activity: the delegate answers (false without one).
    bool simulateOpenURL(const std::string& url);
    bool simulateOpenURL(const std::string& url, const std::string& sourceApplication,
                         const std::string& annotation);
    bool simulateHandleOpenURL(const std::string& url);
    bool simulateContinueUserActivity(const std::string& activityType, const std::string& webpageURL);
    // The remote-notification service answers a registration, or delivers a notification.
    void simulateRemoteNotificationRegistration(const std::string& deviceToken);
    void simulateRemoteNotificationRegistrationFailure(const std::string& error);
    void simulateRemoteNotification(const std::string& payload);
    // The device turns: the main screen's status bar takes the orientation and the frame
    // change is posted.
    void simulateStatusBarOrientation(int orientation);

    // Asks the platform to open a URL (see UrlOpener); every request is recorded.
    bool openURL(const std::string& url) { return _urls.open(url); }
    const std::vector<std::string>& openedURLs() const { return _urls.requests(); }
    UrlOpener& urlOpener() { return _urls; }

    std::uint64_t ticks() const { return _ticks; }

private:
    class Events;

    void tickOnce();
    void choosePacing();
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void notify(const char* name);

    ApplicationConfig _config;
    NotificationCenter& _center;
    ApplicationDelegate* _delegate = nullptr;
    State _state = State::NotRunning;
    std::unique_ptr<Events> _events;
    std::unique_ptr<Surface> _surface;
    FrameClock _clock;
    TouchInput _touch;
    TextInput _text;
    UrlOpener _urls;
    std::unique_ptr<ViewKit> _kit;
    std::function<void(SurfaceKey)> _directionKeys;
    std::deque<SimulatedCall> _queued;
    bool _quitRequested = false;
    std::uint64_t _ticks = 0;
};

} // namespace host
