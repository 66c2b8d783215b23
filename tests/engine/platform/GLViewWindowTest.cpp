#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "engine/director/DirectorTestSupport.h"
#include "engine/event/IMETestSupport.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"
#include "support/VirtualDisplay.h"
#include "host/app/Application.h"
#include "host/app/ApplicationDelegate.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"
#include "host/surface/Surface.h"
#include "platform/EAGLView.h"
#include "platform/GLViewImpl.h"

// A real window: these run under Xvfb (CTest runs them through xvfb-run) with X events
// injected by xdotool; without a display they skip.
namespace {

using testsupport::haveDisplay;
using testsupport::xdotool;

// Steps the application until done answers true, for at most two seconds: X events reach
// the window's connection a little after xdotool returns.
bool stepUntil(host::Application& app, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        app.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The game's side of launching: a 320 x 240 point window, one pixel per point, showing a
// 160 x 120 design (two pixels per design unit).
class WindowGame : public host::ApplicationDelegate {
public:
    bool didFinishLaunching(host::Application&) override {
        eagl = gx::EAGLView::viewWithFrame(gx::Rect(0, 0, 320, 240), gx::EAGLView::kColorFormatRGBA8, 0x88F0);
        if (!eagl)
            return false;
        view = gx::GLViewImpl::createWithEAGLView(eagl);
        gx::Director::getInstance()->setOpenGLView(view);
        view->setDesignResolutionSize(160, 120, gx::ResolutionPolicy::SHOW_ALL);
        return true;
    }
    gx::EAGLView* eagl = nullptr;
    gx::GLViewImpl* view = nullptr;
};

} // namespace

TEST(GLViewWindow, ClicksAndTypingReachTheListenersAndTheAttachedField) {
    if (!haveDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    ScopedDataRoot dataRoot;
    host::Screen::main().setScale(1.0);
    host::NotificationCenter center;
    host::ApplicationConfig config;
    config.frames = 0;
    auto app = std::make_unique<host::Application>(config, center);
    WindowGame game;
    ASSERT_TRUE(app->launch(game));
    ASSERT_STREQ(game.eagl->getSurface()->backendName(), "window");
    gx::Director* director = gx::Director::getInstance();

    std::vector<std::pair<gx::EventTouch::EventCode, gx::Vec2>> touches;
    auto* listener = gx::EventListenerTouchAllAtOnce::create();
    auto record = [&touches](const std::vector<gx::Touch*>& list, gx::Event* event) {
        touches.push_back(
            {static_cast<gx::EventTouch*>(event)->getEventCode(), list.at(0)->getLocationInView()});
    };
    listener->onTouchesBegan = record;
    listener->onTouchesEnded = record;
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    Events journal;
    RecordingDelegate field("field", journal);
    ASSERT_TRUE(field.attachWithIME());
    game.view->setIMEKeyboardState(true);

    app->step(3);
    if (!xdotool({"search", "--sync", "--name", "Vostel", "mousemove", "--window", "%1", "60", "50"}))
        GTEST_SKIP() << "xdotool is not usable here";
    app->step(3);
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(stepUntil(*app, [&] { return touches.size() >= 2; }));
    // Typed into the window that has the pointer.
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "ok"}));
    ASSERT_TRUE(xdotool({"key", "BackSpace"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "!"}));
    EXPECT_TRUE(stepUntil(*app, [&] { return field.text.size() >= 2 && field.text.back() == '!'; }));

    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].first, gx::EventTouch::EventCode::BEGAN);
    EXPECT_EQ(touches[1].first, gx::EventTouch::EventCode::ENDED);
    // Window pixel (60, 50): design units (30, 25), origin top left.
    EXPECT_FLOAT_EQ(touches[0].second.x, 30.0f);
    EXPECT_FLOAT_EQ(touches[0].second.y, 25.0f);
    EXPECT_EQ(field.text, "o!");

    game.view->setIMEKeyboardState(false);
    EXPECT_TRUE(field.detachWithIME());
    app->terminate();
    destroyDirector();
    app.reset();
    host::Screen::main().reset();
}
