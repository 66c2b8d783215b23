#include "host/app/Application.h"

#include "host/app/ApplicationDelegate.h"
#include "host/app/NotificationCenter.h"
#include "host/device/SystemLog.h"
#include "host/surface/SurfaceListener.h"

namespace host {

namespace {

Application* sharedApplication = nullptr;

} // namespace

// Window events into touches, text and life-cycle calls.
class Application::Events : public SurfaceListener {
public:
    explicit Events(Application& app) : app_(app) {}

    void surfaceFocusChanged(bool focused) override {
        if (!focused)
            app_.touch_.cancelMouse();
        app_.simulate(focused ? LifecycleCall::DidBecomeActive : LifecycleCall::WillResignActive);
    }
    void surfaceIconified(bool iconified) override {
        app_.simulate(iconified ? LifecycleCall::DidEnterBackground : LifecycleCall::WillEnterForeground);
    }
    void surfaceCloseRequested() override { app_.requestQuit(); }
    void surfaceMouseButton(bool down, float x, float y) override { app_.touch_.mouseButton(down, x, y); }
    void surfaceMouseMoved(float x, float y) override { app_.touch_.mouseMoved(x, y); }
    void surfaceCharacter(std::uint32_t codepoint) override { app_.text_.typeCharacter(codepoint); }
    void surfaceKey(SurfaceKey key) override {
        if (key == SurfaceKey::Backspace)
            app_.text_.deleteBackward();
        else
            app_.text_.insertText("\n"); // the on-screen keyboard's return key sends a line break
    }

private:
    Application& app_;
};

Application::Application(ApplicationConfig config)
    : Application(std::move(config), NotificationCenter::defaultCenter()) {}

Application::Application(ApplicationConfig config, NotificationCenter& center)
    : config_(std::move(config)), center_(center), events_(new Events(*this)), text_(center),
      urls_(config_.launchURLs) {
    clock_.setActive(false);
    choosePacing();
    sharedApplication = this;
}

Application::~Application() {
    closeSurface();
    if (sharedApplication == this)
        sharedApplication = nullptr;
}

Application* Application::shared() {
    return sharedApplication;
}

int Application::run(ApplicationDelegate& delegate) {
    if (!launch(delegate))
        return 1;
    while (!quitRequested_ && (config_.frames < 0 || ticks_ < static_cast<std::uint64_t>(config_.frames)))
        tickOnce();
    terminate();
    return 0;
}

bool Application::launch(ApplicationDelegate& delegate) {
    if (state_ != State::NotRunning)
        return false;
    delegate_ = &delegate;
    quitRequested_ = false;
    ticks_ = 0;
    if (!delegate.didFinishLaunching(*this)) {
        delegate_ = nullptr;
        return false;
    }
    state_ = State::Inactive;
    notify(kAppDidFinishLaunchingNotification);
    choosePacing();
    // As on the phone, a launched application becomes active at once.
    becomeActive();
    queueLifecycle(config_.simulate);
    return true;
}

int Application::step(int ticks) {
    int frames = 0;
    for (int i = 0; i < ticks && !quitRequested_; ++i) {
        std::uint64_t before = clock_.framesDelivered();
        tickOnce();
        frames += static_cast<int>(clock_.framesDelivered() - before);
    }
    return frames;
}

void Application::tickOnce() {
    if (surface_)
        surface_->pollEvents();
    if (!queued_.empty()) {
        LifecycleCall call = queued_.front();
        queued_.pop_front();
        simulate(call);
    }
    clock_.tick();
    ++ticks_;
}

void Application::terminate() {
    if (state_ == State::NotRunning)
        return;
    ApplicationDelegate* delegate = delegate_;
    state_ = State::NotRunning;
    clock_.stop();
    clock_.setActive(false);
    queued_.clear();
    delegate->willTerminate();
    notify(kAppWillTerminateNotification);
    delegate_ = nullptr;
}

Surface* Application::openSurface(SurfaceConfig config, std::string* reason) {
    if (config_.headless)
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
    surface_ = std::move(surface);
    surface_->setListener(events_.get());
    text_.setViewSize(surface_->pointWidth(), surface_->pointHeight());
    choosePacing();
    return surface_.get();
}

void Application::closeSurface() {
    if (surface_)
        surface_->setListener(nullptr);
    surface_.reset();
}

void Application::choosePacing() {
    if (config_.frames >= 0) {
        clock_.setPacing(FrameClock::Pacing::Deterministic, config_.dt);
    } else if (surface_ && std::string(surface_->backendName()) == "window") {
        surface_->setSwapInterval(1);
        clock_.setPacing(FrameClock::Pacing::Vsync);
    } else {
        clock_.setPacing(FrameClock::Pacing::Timer);
    }
}

void Application::simulate(LifecycleCall call) {
    if (state_ == State::NotRunning)
        return;
    switch (call) {
    case LifecycleCall::WillResignActive:
        if (state_ == State::Active)
            resignActive();
        break;
    case LifecycleCall::DidBecomeActive:
        if (state_ == State::Background)
            enterForeground();
        if (state_ == State::Inactive)
            becomeActive();
        break;
    case LifecycleCall::DidEnterBackground:
        if (state_ == State::Active)
            resignActive();
        if (state_ == State::Inactive)
            enterBackground();
        break;
    case LifecycleCall::WillEnterForeground:
        if (state_ == State::Background) {
            enterForeground();
            becomeActive();
        }
        break;
    case LifecycleCall::MemoryWarning:
        delegate_->didReceiveMemoryWarning();
        notify(kAppDidReceiveMemoryWarningNotification);
        break;
    }
}

void Application::queueLifecycle(const std::vector<LifecycleCall>& calls) {
    queued_.insert(queued_.end(), calls.begin(), calls.end());
}

bool Application::simulateOpenURL(const std::string& url) {
    return delegate_ && delegate_->openURL(url);
}

void Application::resignActive() {
    state_ = State::Inactive;
    clock_.setActive(false);
    delegate_->willResignActive();
    notify(kAppWillResignActiveNotification);
}

void Application::becomeActive() {
    state_ = State::Active;
    clock_.setActive(true);
    delegate_->didBecomeActive();
    notify(kAppDidBecomeActiveNotification);
}

void Application::enterBackground() {
    state_ = State::Background;
    delegate_->didEnterBackground();
    notify(kAppDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    state_ = State::Inactive;
    delegate_->willEnterForeground();
    notify(kAppWillEnterForegroundNotification);
}

void Application::notify(const char* name) {
    center_.post(std::string(name));
}

} // namespace host
