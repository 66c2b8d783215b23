/*
 * Drives an application through launch, ticks and termination. Window events and queued calls meet
 * in simulate(), which checks _state and picks the transitions to run. Each transition sets _state
 * first, then calls the delegate, then posts the notification, so both listeners see the new
 * state. The delegate is held by bare pointer from launch() to terminate() and must live that
 * long.
 */
#include "host/app/Application.h"

#include "host/app/ApplicationDelegate.h"
#include "host/app/MainQueue.h"
#include "host/app/NotificationCenter.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/device/Screen.h"
#include "host/device/SystemLog.h"
#include "host/surface/SurfaceListener.h"
#include "host/ui/ViewKit.h"

namespace host {

namespace {

// The application constructed last; its destructor clears this only if no later one has taken
// over.
Application* sharedApplication = nullptr;

} // namespace

// Window events into touches, text and life-cycle calls.
class Application::Events : public SurfaceListener {
public:
    explicit Events(Application& app) : _app(app) {}

    void surfaceFocusChanged(bool focused) override {
        // The button may be released over another window, so the touch is ended now, before the
        // delegate hears of the lost focus.
        if (!focused)
            _app._touch.cancelMouse();
        _app.simulate(focused ? LifecycleCall::DidBecomeActive : LifecycleCall::WillResignActive);
    }
    void surfaceIconified(bool iconified) override {
        _app.simulate(iconified ? LifecycleCall::DidEnterBackground : LifecycleCall::WillEnterForeground);
    }
    void surfaceCloseRequested() override { _app.requestQuit(); }
    void surfaceMouseButton(bool down, float x, float y) override { _app._touch.mouseButton(down, x, y); }
    void surfaceMouseMoved(float x, float y) override { _app._touch.mouseMoved(x, y); }
    void surfaceCharacter(std::uint32_t codepoint) override { _app._text.typeCharacter(codepoint); }
    void surfaceKey(SurfaceKey key) override {
        if (key == SurfaceKey::Backspace)
            _app._text.deleteBackward();
        else if (key == SurfaceKey::Return)
            _app._text.insertText("\n"); // the on-screen keyboard's return key sends a line break
        else
            _app.pressDirectionKey(key);
    }
    void surfaceScroll(float x, float y, double dx, double dy) override {
        _app._kit->takeWheel(x, y, dx, dy);
    }

private:
    Application& _app;
};

Application::Application(ApplicationConfig config)
    : Application(std::move(config), NotificationCenter::defaultCenter()) {}

Application::Application(ApplicationConfig config, NotificationCenter& center)
    : _config(std::move(config)), _center(center), _events(new Events(*this)), _text(center),
      _urls(_config.launchURLs), _kit(new ViewKit) {
    ViewKit::setCurrent(_kit.get());
    _kit->setTextInput(&_text);
    _touch.setFrontReceiver(_kit.get());
    // A run of fixed length gives the main queue the frame clock's time. The source captures this,
    // so the destructor has to take it away again.
    if (_config.frames >= 0)
        MainQueue::main().setTimeSource([this] { return _clock.timestamp(); });
    _clock.setActive(false);
    choosePacing();
    sharedApplication = this;
}

Application::~Application() {
    // The surface holds bare pointers to _events and _kit, so it goes before either of them.
    closeSurface();
    _touch.setFrontReceiver(nullptr);
    if (ViewKit::current() == _kit.get())
        ViewKit::setCurrent(nullptr);
    if (_config.frames >= 0)
        MainQueue::main().setTimeSource(nullptr);
    if (sharedApplication == this)
        sharedApplication = nullptr;
}

Application* Application::shared() {
    return sharedApplication;
}

// Returns 1 when the launch is refused. A negative frame count runs until a quit is requested; a
// count of 3 runs ticks 0, 1 and 2, and 0 launches and terminates without a tick.
int Application::run(ApplicationDelegate& delegate) {
    if (!launch(delegate))
        return 1;
    while (!_quitRequested && (_config.frames < 0 || _ticks < static_cast<std::uint64_t>(_config.frames)))
        tickOnce();
    terminate();
    return 0;
}

// _delegate is set before didFinishLaunching, so URL calls made from it get through, but _state is
// still NotRunning and simulate() ignores life-cycle calls until it returns. A refusal clears the
// delegate, which leaves the application ready for another launch.
bool Application::launch(ApplicationDelegate& delegate) {
    if (_state != State::NotRunning)
        return false;
    _delegate = &delegate;
    _quitRequested = false;
    _ticks = 0;
    if (!delegate.didFinishLaunching(*this)) {
        _delegate = nullptr;
        return false;
    }
    _state = State::Inactive;
    notify(kAppDidFinishLaunchingNotification);
    choosePacing();
    // As on the phone, a launched application becomes active at once.
    becomeActive();
    // These wait for the tick loop, so they come after the first activation.
    queueLifecycle(_config.simulate);
    return true;
}

// Counts the frames the clock delivered, which can differ from the ticks run. A quit request ends
// the loop early; the configured frame limit is not looked at here.
int Application::step(int ticks) {
    int frames = 0;
    for (int i = 0; i < ticks && !_quitRequested; ++i) {
        std::uint64_t before = _clock.framesDelivered();
        tickOnce();
        frames += static_cast<int>(_clock.framesDelivered() - before);
    }
    return frames;
}

void Application::tickOnce() {
    if (_surface)
        _surface->pollEvents();
    // One queued call per tick: three calls take three ticks, with the main queue and the clock
    // running between them. The call is copied and popped first, because handling it may add to
    // the queue or clear it.
    if (!_queued.empty()) {
        SimulatedCall call = _queued.front();
        _queued.pop_front();
        simulate(call);
    }
    MainQueue::main().drain();
    _clock.tick();
    ++_ticks;
}

void Application::terminate() {
    if (_state == State::NotRunning)
        return;
    // With _state already NotRunning, a terminate() or simulate() from inside willTerminate
    // returns at once. _delegate is cleared last, so it can still be reached during the
    // notification.
    ApplicationDelegate* delegate = _delegate;
    _state = State::NotRunning;
    _clock.stop();
    _clock.setActive(false);
    _queued.clear();
    delegate->willTerminate();
    notify(kAppWillTerminateNotification);
    _delegate = nullptr;
}

// The new surface is made before the old one is closed, so a failure leaves the old one in use.
// reason is written on success too.
Surface* Application::openSurface(SurfaceConfig config, std::string* reason) {
    if (_config.headless)
        config.forceHeadless = true;
    std::string why;
    std::unique_ptr<Surface> surface = SurfaceFactory::create(config, &why);
    if (reason)
        *reason = why;
    if (!surface) {
        SystemLog::write(("no GL surface: " + why).c_str());
        return nullptr;
    }
    closeSurface();
    _surface = std::move(surface);
    _surface->setListener(_events.get());
    _surface->setOverlaySource(_kit.get());
    _kit->setScreen({_surface->pointWidth(), _surface->pointHeight()}, _surface->contentScale());
    Screen::main().setBounds(_surface->pointWidth(), _surface->pointHeight());
    _text.setViewSize(_surface->pointWidth(), _surface->pointHeight());
    choosePacing();
    return _surface.get();
}

void Application::closeSurface() {
    if (_surface) {
        // Detached first, so that tearing the surface down can't call back into the application.
        _surface->setListener(nullptr);
        _surface->setOverlaySource(nullptr);
    }
    _surface.reset();
}

// A fixed frame count wins over a window, so such runs advance by _config.dt even when one is
// open. Any surface other than a window, or none, falls to the timer.
void Application::choosePacing() {
    if (_config.frames >= 0) {
        _clock.setPacing(FrameClock::Pacing::Deterministic, _config.dt);
    } else if (_surface && std::string(_surface->backendName()) == "window") {
        _surface->setSwapInterval(1);
        _clock.setPacing(FrameClock::Pacing::Vsync);
    } else {
        _clock.setPacing(FrameClock::Pacing::Timer);
    }
}

// Calls that don't fit the present state do nothing, so repeated window events are harmless. The
// steps are separate ifs on purpose: DidEnterBackground from Active first resigns, then finds
// Inactive and goes on. If the delegate terminates in between, the second test fails and no
// further call reaches it.
void Application::simulate(SimulatedCall simulated) {
    if (_state == State::NotRunning)
        return;
    switch (simulated.call) {
    case LifecycleCall::WillResignActive:
        if (_state == State::Active)
            resignActive();
        break;
    case LifecycleCall::DidBecomeActive:
        if (_state == State::Background)
            enterForeground();
        if (_state == State::Inactive)
            becomeActive();
        break;
    case LifecycleCall::DidEnterBackground:
        if (_state == State::Active)
            resignActive();
        if (_state == State::Inactive)
            enterBackground();
        break;
    case LifecycleCall::WillEnterForeground:
        // Activates at once, without waiting for focus; a focus event that follows finds Active
        // and changes nothing.
        if (_state == State::Background) {
            enterForeground();
            becomeActive();
        }
        break;
    case LifecycleCall::MemoryWarning:
        _delegate->didReceiveMemoryWarning();
        notify(kAppDidReceiveMemoryWarningNotification);
        break;
    case LifecycleCall::NetworkWiFi:
        ReachabilityMonitor::shared().simulate(ReachabilityMonitor::ReachableViaWiFi);
        break;
    case LifecycleCall::NetworkCellular:
        ReachabilityMonitor::shared().simulate(ReachabilityMonitor::ReachableViaWWAN);
        break;
    case LifecycleCall::NetworkOffline:
        ReachabilityMonitor::shared().simulate(ReachabilityMonitor::NotReachable);
        break;
    case LifecycleCall::StatusBarOrientation:
        simulateStatusBarOrientation(simulated.value);
        break;
    }
}

void Application::queueLifecycle(const std::vector<SimulatedCall>& calls) {
    _queued.insert(_queued.end(), calls.begin(), calls.end());
}

// False before launch and after termination, when there is no delegate; the other URL and activity
// calls below behave alike.
bool Application::simulateOpenURL(const std::string& url) {
    return _delegate && _delegate->openURL(url);
}

bool Application::simulateOpenURL(const std::string& url, const std::string& sourceApplication,
                                  const std::string& annotation) {
    return _delegate && _delegate->openURL(url, sourceApplication, annotation);
}

bool Application::simulateHandleOpenURL(const std::string& url) {
    return _delegate && _delegate->handleOpenURL(url);
}

bool Application::simulateContinueUserActivity(const std::string& activityType,
                                               const std::string& webpageURL) {
    return _delegate && _delegate->continueUserActivity(activityType, webpageURL);
}

void Application::simulateRemoteNotificationRegistration(const std::string& deviceToken) {
    if (_delegate)
        _delegate->didRegisterForRemoteNotifications(deviceToken);
}

void Application::simulateRemoteNotificationRegistrationFailure(const std::string& error) {
    if (_delegate)
        _delegate->didFailToRegisterForRemoteNotifications(error);
}

void Application::simulateRemoteNotification(const std::string& payload) {
    if (_delegate)
        _delegate->didReceiveRemoteNotification(payload);
}

void Application::simulateStatusBarOrientation(int orientation) {
    // Set before the notification, so observers read the new orientation.
    Screen::main().setStatusBarOrientation(orientation);
    notify(kAppDidChangeStatusBarFrameNotification);
}

// Expects Active and a delegate, which simulate() has checked. The clock is switched off before
// the delegate is told.
void Application::resignActive() {
    _state = State::Inactive;
    _clock.setActive(false);
    _delegate->willResignActive();
    notify(kAppWillResignActiveNotification);
}

void Application::becomeActive() {
    _state = State::Active;
    _clock.setActive(true);
    _delegate->didBecomeActive();
    notify(kAppDidBecomeActiveNotification);
}

// Entered from Inactive only, so the clock is already off and is not touched here.
void Application::enterBackground() {
    _state = State::Background;
    _delegate->didEnterBackground();
    notify(kAppDidEnterBackgroundNotification);
}

// Stops at Inactive with the clock still off; becomeActive() has to follow to switch it on.
void Application::enterForeground() {
    _state = State::Inactive;
    _delegate->willEnterForeground();
    notify(kAppWillEnterForegroundNotification);
}

void Application::notify(const char* name) {
    _center.post(std::string(name));
}

} // namespace host
