/*
 * Drives the game's main loop from a frame clock, through one shared instance. Starting the loop
 * hands the clock a callback; a tick goes through it into doCaller and from there into the
 * Director, unless a notification has marked the application inactive. The clock is looked up
 * again at each use, so start and stop act on the host application's clock while there is one.
 */
#include "platform/DirectorCaller.h"

#include "director/Director.h"
#include "host/app/Application.h"
#include "host/app/FrameClock.h"
#include "host/app/NotificationCenter.h"
#include "platform/EAGLView.h"
#include "platform/GLView.h"

namespace gx {

namespace {

DirectorCaller* s_sharedDirectorCaller = nullptr;

host::NotificationCenter& applicationCenter() {
    host::Application* app = host::Application::shared();
    return app ? app->notificationCenter() : host::NotificationCenter::defaultCenter();
}

} // namespace

DirectorCaller* DirectorCaller::getInstance() {
    if (!s_sharedDirectorCaller)
        s_sharedDirectorCaller = new DirectorCaller();
    return s_sharedDirectorCaller;
}

void DirectorCaller::destroy() {
    if (!s_sharedDirectorCaller)
        return;
    s_sharedDirectorCaller->stopMainLoop();
    delete s_sharedDirectorCaller;
    s_sharedDirectorCaller = nullptr;
}

DirectorCaller::DirectorCaller() : _center(applicationCenter()), _ownClock(new host::FrameClock()) {
    // Without a host application nothing would ever report activity: count as active.
    host::Application* app = host::Application::shared();
    _isAppActive = !app || app->state() == host::Application::State::Active;
    _center.addObserver(
        host::kAppDidBecomeActiveNotification, [this](const host::Notification&) { _isAppActive = true; },
        this);
    _center.addObserver(
        host::kAppWillResignActiveNotification, [this](const host::Notification&) { _isAppActive = false; },
        this);
}

DirectorCaller::~DirectorCaller() {
    _center.removeObserversOf(this);
}

host::FrameClock& DirectorCaller::clock() {
    host::Application* app = host::Application::shared();
    return app ? app->frameClock() : *_ownClock;
}

void DirectorCaller::startMainLoop() {
    stopMainLoop();
    host::FrameClock& link = clock();
    link.setFrameInterval(_interval);
    // The callback looks up the shared pointer instead of capturing this, so a tick that comes
    // after destroy finds null and does nothing.
    link.start([](double dt) {
        if (s_sharedDirectorCaller)
            s_sharedDirectorCaller->doCaller(dt);
    });
}

void DirectorCaller::stopMainLoop() {
    clock().stop();
}

// The clock is given the interval only when the loop starts, so a new value needs the restart. A
// loop that was stopped before this call is running after it.
void DirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    _interval = host::FrameClock::framesForInterval(seconds);
    startMainLoop();
}

void DirectorCaller::doCaller(double dt) {
    if (!_isAppActive)
        return;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (view && view->getEAGLView())
        view->getEAGLView()->makeCurrent();
    director->mainLoop(static_cast<float>(dt));
}

} // namespace gx
