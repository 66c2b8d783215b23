/*
 * Runs the launch sequence and then fans the host's life-cycle calls out to several receivers.
 * Launch depends on its written order: context attributes, GL view, view controller, observers,
 * user system, Director view, and last the application's run. Afterwards a typical handler tells
 * the channel SDK, then the application object or the engine's event listeners, then the user
 * system. The user system is looked up afresh on each use and may be null, so callers test it. The
 * view controller and the notification centre stay null until launch reaches them, and the code
 * that runs outside launch checks for that.
 */
#include "app/AppController.h"

#include <variant>

#include "app/RootViewController.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "game/services/KelDeviceStatusListener.h"
#include "game/services/TamImagePicker.h"
#include "game/services/UserSystemBase.h"
#include "game/services/UserSystemManager.h"
#include "host/app/Application.h"
#include "host/app/SanitizerBuild.h"
#include "host/stubs/ChannelSdk.h"
#include "host/app/NotificationCenter.h"
#include "host/device/LocalNotificationCenter.h"
#include "host/surface/Surface.h"
#include "host/ui/ViewController.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"
#include "host/stubs/UserSystem.h"
#include "host/stubs/UserSystemStub.h"
#include "io/FileUtils.h"
#include "platform/Application.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#if VOSTEL_ASAN_BUILD
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

const char* const kWillResignActive = "US_APP_WILL_RESIGN_ACTIVE";
const char* const kDidBecomeActive = "US_APP_DID_BECOME_ACTIVE";
const char* const kLifecycleChanged = "DEVICE_LIFECYCLE_CHANGED";
const char* const kMemoryWarning = "DEVICE_RECEIVE_MEMORY_WARNING";
// Unlike the four names above, this one travels through the host's notification centre, not the
// engine's event dispatcher.
const char* const kChangeSupportOrientation = "US_APP_CHANGE_SUPPORT_ORIENTATION";

// Values of "DEVICE_LIFECYCLE_CHANGED".
enum Lifecycle {
    // Listeners receive the bare number, not the enum, so these values are part of the contract
    // and must not be renumbered.
    kLifecycleWillResignActive = 1,
    kLifecycleDidBecomeActive = 2,
    kLifecycleWillEnterForeground = 3,
    kLifecycleDidEnterBackground = 4,
};

// A null data pointer means the event has no payload; a listener that reads user data has to test
// for it, as traceCustomEvents does.
void dispatchCustomEvent(const char* name, void* data = nullptr) {
    gx::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, data);
}

// The value lives on this stack only while the event is dispatched.
void dispatchLifecycleChanged(int value) {
    dispatchCustomEvent(kLifecycleChanged, &value);
}

// Reads a flag from a loosely typed notification value: a bool counts as it is, a number is true
// unless zero (2 gives true), and a value of another type gives false.
bool boolValue(const host::NotificationValue& object) {
    if (const bool* flag = std::get_if<bool>(&object))
        return *flag;
    if (const long long* number = std::get_if<long long>(&object))
        return *number != 0;
    return false;
}

} // namespace

void AppController::keepFreedHeap() {
#ifdef __GLIBC__
    // 32 << 20 is 33,554,432 bytes. Setting this also stops glibc from tuning its thresholds by
    // itself, so the limit stays where it is put.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

void AppController::giveBackFreedHeap() {
#if VOSTEL_ASAN_BUILD
    // The sanitized build allocates from its own heap (and quarantine), not glibc's.
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    // The threshold from keepFreedHeap governs only automatic trimming, so this explicit call
    // still returns pages. The 0 asks for no slack at the top of the heap.
    malloc_trim(0);
#endif
}

// The trace flag also goes into objects shared beyond this controller, so the controller built
// last decides for them.
AppController::AppController(bool trace) : _sdk(host::ChannelSdk::defaultInstance()), _trace(trace) {
    _sdk.setEcho(trace);
    host::UserSystemStub::setEcho(trace);
    UserSystemBase::setEcho(trace);
    host::LocalNotificationCenter::shared().setTrace(trace);
    // The lambda captures nothing, so it does not depend on this controller's lifetime. Replacing
    // it with an empty function turns the reports off, because onScreenOrientationChanged tests it
    // first.
    _orientationReport = [](int orientation) {
        KelDeviceStatusListener::getInstance()->setScreenOrientation(orientation);
    };
}

host::UserSystem* AppController::userSystem() const {
    return UserSystemManager::getInstance()->getImpl();
}

AppController::~AppController() {
    // The observers capture this, so they have to go before the object does. The centre is null if
    // launch never got as far as registering them, and otherwise must still exist here.
    if (_center)
        _center->removeObserversOf(this);
}

// Returns false without an application object or a GL view. Both exits come before the view
// controller and the centre are set, so the destructor and the orientation report find null and do
// nothing.
bool AppController::didFinishLaunching(host::Application& application) {
    gx::Application* app = gx::Application::getInstance();
    if (!app) {
        gx::log("launch: no application object");
        return false;
    }

    // The application stores its wishes first (AppDelegate asks for 8 bits a channel, depth 24,
    // stencil 8); the pixel and depth formats for the view are read only after both calls.
    app->initGLContextAttrs();
    gx::GLViewImpl::convertAttributes();
    if (_trace) {
        gx::GLContextAttrs a = gx::GLView::getGLContextAttrs();
        gx::log("launch: context attributes %d %d %d %d %d %d", a.redBits, a.greenBits, a.blueBits,
                a.alphaBits, a.depthBits, a.stencilBits);
    }

    _window = gx::EAGLView::mainScreenBounds();
    if (_trace)
        gx::log("launch: window %gx%g", _window.size.width, _window.size.height);

    // The sample count drives two arguments: the default 4 gives true and 4, while 0 gives false
    // and 0. The trace below prints the view's own count beside the requested one, since the two
    // may differ.
    gx::EAGLView* eaglView = gx::EAGLView::viewWithFrame(_window, gx::GLViewImpl::getPixelFormat(),
                                                         gx::GLViewImpl::getDepthFormat(), false,
                                                         _requestedSamples > 0, _requestedSamples);
    if (!eaglView)
        return false;
    if (_trace)
        gx::log("launch: view %s %s, depth 0x%04X, %d of %d samples, %dx%d",
                eaglView->getSurface()->backendName(), eaglView->getPixelFormat().c_str(),
                eaglView->getDepthFormat(), eaglView->getSamples(), _requestedSamples, eaglView->getWidth(),
                eaglView->getHeight());

    // This object keeps ownership; the user system and the image picker are lent the raw pointer
    // further down, so the controller has to exist before either setup call.
    _viewController.reset(new RootViewController());
    _viewController->setView(eaglView);
    // The window shows its root view at once.
    _viewController->viewWillAppear(false);
    // In the view kit the game's window gets a root controller whose view stands for the GL
    // view: the SDK's pages present over it. It draws nothing and lets every finger through.
    auto kitRoot = std::make_shared<host::ViewController>();
    kitRoot->view().setBackgroundColor(host::Color::clear());
    kitRoot->view().setUserInteractionEnabled(false);
    application.viewKit().gameWindow().setRootViewController(kitRoot);
    if (_trace)
        gx::log("launch: root view controller");

    // Kept for the destructor. Both observers are registered before the user system starts, so a
    // notification posted during its start is already heard.
    _center = &application.notificationCenter();
    // Only stores the flag; supportedInterfaceOrientationsForWindow reads it the next time it is
    // asked. The last argument is the key by which the destructor removes the observer.
    _center->addObserver(
        kChangeSupportOrientation,
        [this](const host::Notification& notification) {
            changeSupportOrientation(boolValue(notification.object));
        },
        this);
    _center->addObserver(
        host::kAppDidChangeStatusBarFrameNotification,
        [this](const host::Notification&) { onScreenOrientationChanged(); }, this);
    if (_trace)
        gx::log("launch: observers");

    // The manager makes the implementation by its class name; the implementation starts
    // the channel SDK itself.
    host::UserSystem* userSystem = this->userSystem();
    // Launch goes on without an implementation. With one, it hears of the launch before it is
    // handed the view controller.
    if (userSystem) {
        userSystem->applicationDidFinishLaunching();
        userSystem->setup(_viewController.get());
    }
    if (_trace)
        gx::log("launch: user system %s", userSystem ? host::UserSystem::kClassName : "absent");
    TamImagePicker::getInstance()->setup(_viewController.get());

    // AppDelegate::applicationDidFinishLaunching creates a view of its own when the Director has
    // none, so this one has to be set before the application runs.
    gx::Director::getInstance()->setOpenGLView(gx::GLViewImpl::createWithEAGLView(eaglView));
    if (_trace) {
        gx::log("launch: director view");
        traceCustomEvents();
    }

    gx::FileUtils::getInstance()->setPopupNotify(false);
    if (_trace)
        gx::log("launch: file popups off");

    // The status-bar observer hears only of changes, so the starting orientation is reported by
    // hand, before the game runs.
    onScreenOrientationChanged();

    if (_trace)
        gx::log("launch: application run");
    app->run();
    return true;
}

void AppController::traceCustomEvents() {
    gx::EventDispatcher* dispatcher = gx::Director::getInstance()->getEventDispatcher();
    for (const char* name : {kWillResignActive, kDidBecomeActive, kMemoryWarning}) {
        // Capturing the pointer by value is enough: the names are string literals and outlive the
        // listener.
        dispatcher->addCustomEventListener(name, [name](gx::EventCustom*) { gx::log("event %s", name); });
    }
    dispatcher->addCustomEventListener(kLifecycleChanged, [](gx::EventCustom* event) {
        if (const int* value = static_cast<const int*>(event->getUserData()))
            gx::log("event %s %d", kLifecycleChanged, *value);
        else
            gx::log("event %s", kLifecycleChanged);
    });
}

// Engine listeners get two events for one change, the specific name first and then the numbered
// one, so a listener to both runs twice.
void AppController::willResignActive() {
    _sdk.applicationWillResignActive();
    dispatchCustomEvent(kWillResignActive);
    dispatchLifecycleChanged(kLifecycleWillResignActive);
    if (host::UserSystem* userSystem = this->userSystem())
        userSystem->applicationWillResignActive();
}

void AppController::didBecomeActive() {
    _sdk.applicationDidBecomeActive();
    dispatchCustomEvent(kDidBecomeActive);
    dispatchLifecycleChanged(kLifecycleDidBecomeActive);
    if (host::UserSystem* userSystem = this->userSystem())
        userSystem->applicationDidBecomeActive();
}

// The application object goes first: AppDelegate stops the animation and pauses the audio, so
// listeners to the numbered event find both already halted.
void AppController::didEnterBackground() {
    _sdk.applicationDidEnterBackground();
    if (gx::Application* app = gx::Application::getInstance())
        app->applicationDidEnterBackground();
    dispatchLifecycleChanged(kLifecycleDidEnterBackground);
    if (host::UserSystem* userSystem = this->userSystem())
        userSystem->applicationDidEnterBackground();
}

// Mirrors didEnterBackground: animation and audio are running again before the listeners hear
// value 3.
void AppController::willEnterForeground() {
    _sdk.applicationWillEnterForeground();
    if (gx::Application* app = gx::Application::getInstance())
        app->applicationWillEnterForeground();
    dispatchLifecycleChanged(kLifecycleWillEnterForeground);
    if (host::UserSystem* userSystem = this->userSystem())
        userSystem->applicationWillEnterForeground();
}

// No custom event is sent and the application object is not called here.
void AppController::willTerminate() {
    _sdk.applicationWillTerminate();
    if (host::UserSystem* userSystem = this->userSystem())
        userSystem->applicationWillTerminate();
}

void AppController::didReceiveMemoryWarning() {
    dispatchCustomEvent(kMemoryWarning);
    giveBackFreedHeap();
}

bool AppController::openURL(const std::string& url) {
    _sdk.openURL(url);
    host::UserSystem* userSystem = this->userSystem();
    return userSystem ? userSystem->openURL(url) : true;
}

bool AppController::openURL(const std::string& url, const std::string& sourceApplication,
                            const std::string& annotation) {
    _sdk.openURL(url, sourceApplication, annotation);
    host::UserSystem* userSystem = this->userSystem();
    return userSystem ? userSystem->openURL(url, sourceApplication, annotation) : true;
}

bool AppController::handleOpenURL(const std::string& url) {
    _sdk.handleOpenURL(url);
    host::UserSystem* userSystem = this->userSystem();
    return userSystem ? userSystem->handleOpenURL(url) : true;
}

// The page address is left unnamed because neither receiver is given it; both get the activity
// type alone.
bool AppController::continueUserActivity(const std::string& activityType, const std::string& /*webpageURL*/) {
    _sdk.continueUserActivity(activityType);
    host::UserSystem* userSystem = this->userSystem();
    return userSystem ? userSystem->continueUserActivity(activityType) : true;
}

void AppController::didRegisterForRemoteNotifications(const std::string& deviceToken) {
    _sdk.didRegisterForRemoteNotifications(deviceToken);
    if (host::UserSystem* userSystem = this->userSystem())
        userSystem->didRegisterForRemoteNotifications(deviceToken);
}

void AppController::didFailToRegisterForRemoteNotifications(const std::string& error) {
    _sdk.didFailToRegisterForRemoteNotifications(error);
    if (host::UserSystem* userSystem = this->userSystem())
        userSystem->didFailToRegisterForRemoteNotifications(error);
}

void AppController::didReceiveRemoteNotification(const std::string& payload) {
    _sdk.didReceiveRemoteNotification(payload);
}

void AppController::onScreenOrientationChanged() {
    if (_orientationReport && _viewController)
        _orientationReport(_viewController->preferredInterfaceOrientationForPresentation());
}

int AppController::supportedInterfaceOrientationsForWindow() {
    // The SDK is told of the question, but its answer does not count.
    _sdk.supportedInterfaceOrientations();
    // The flag outranks the user system. 26 is 24 plus 2, the portrait bit added to the two
    // landscape bits, 16 and 8.
    if (_needPortraitInterfaceOrientation)
        return kLandscapeAndPortrait;
    host::UserSystem* userSystem = this->userSystem();
    return userSystem ? userSystem->supportedInterfaceOrientations() : kLandscape;
}
