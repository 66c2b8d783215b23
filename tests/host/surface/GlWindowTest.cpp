/*
 * Opens real windows on an X display, drives them with a mouse moved by xdotool, and checks the
 * pixels and the touches that arrive. WindowGame opens the surface at launch and paints it red
 * from the frame clock, while TouchLog stands for the game's input and records what reaches it.
 * The tests alternate a mouse action with app.step, because events are taken in while frames run.
 * Without a display, or without a usable xdotool, a test skips instead of failing.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/VirtualDisplay.h"
#include "host/app/Application.h"
#include "host/app/ApplicationDelegate.h"
#include "host/app/NotificationCenter.h"
#include "host/surface/SurfaceFactory.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/Window.h"

// These run under Xvfb (CTest runs them through xvfb-run); without a display they skip.
namespace {

using testsupport::haveDisplay;
using testsupport::xdotool;

// The title is what xdotool searches for below, so both spellings have to stay the same.
host::SurfaceConfig windowConfig() {
    host::SurfaceConfig config;
    config.width = 160;
    config.height = 120;
    config.samples = 4;
    config.title = "GlWindowTest";
    return config;
}

} // namespace

TEST(GlWindow, FactoryOpensAWindowThatPresentsAndReadsBack) {
    if (!haveDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    std::string reason;
    std::unique_ptr<host::Surface> opened = host::SurfaceFactory::create(windowConfig(), &reason);
    ASSERT_TRUE(opened) << reason;
    host::Surface& surface = *opened;
    EXPECT_STREQ(surface.backendName(), "window");
    ASSERT_TRUE(surface.makeCurrent());
    EXPECT_EQ(surface.pixelWidth(), 160);
    EXPECT_EQ(surface.pixelHeight(), 120);
    EXPECT_EQ(surface.samples(), 4);
    for (int frame = 0; frame < 3; ++frame) {
        surface.makeCurrent();
        // Frames 0 and 1 are blue and frame 2 is cyan, so the green checked below shows that the
        // read returns the latest frame.
        glClearColor(0.0f, frame == 2 ? 1.0f : 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        surface.present();
        surface.pollEvents();
    }
    host::Pixels pixels;
    ASSERT_TRUE(surface.readPixels(pixels));
    EXPECT_EQ(pixels.width, 160);
    EXPECT_EQ(pixels.at(80, 60)[0], 0);
    EXPECT_EQ(pixels.at(80, 60)[1], 255);
    EXPECT_EQ(pixels.at(80, 60)[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), surface.drawFramebuffer());
}

TEST(GlWindow, HeadlessIsForcedEvenWithADisplay) {
    if (!haveDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    host::NotificationCenter center;
    host::ApplicationConfig config;
    // The surface configuration does not ask for headless, so the application's setting alone must
    // decide it.
    config.headless = true;
    host::Application app(config, center);
    host::Surface* surface = app.openSurface(windowConfig());
    ASSERT_TRUE(surface);
    EXPECT_STREQ(surface->backendName(), "headless");
}

namespace {

class TouchLog : public host::TouchSink {
public:
    void handleTouches(host::TouchPhase phase, const host::TouchPoint* points, std::size_t count) override {
        // Makes one entry per point, so a report with several fingers becomes several entries with
        // the same phase.
        for (std::size_t i = 0; i < count; ++i)
            log.push_back({phase, points[i]});
    }
    std::vector<std::pair<host::TouchPhase, host::TouchPoint>> log;
};

class WindowGame : public host::ApplicationDelegate {
public:
    bool didFinishLaunching(host::Application& app) override {
        surface = app.openSurface(windowConfig());
        if (!surface)
            return false;
        // The callback keeps this, so the game has to stay alive for as long as the application
        // runs frames.
        app.frameClock().start([this](double) {
            surface->makeCurrent();
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            surface->present();
            ++frames;
        });
        return true;
    }
    host::Surface* surface = nullptr;
    int frames = 0;
};

} // namespace

TEST(GlWindow, MouseClicksBecomeTouchesInSurfacePixels) {
    if (!haveDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    host::NotificationCenter center;
    host::ApplicationConfig config;
    config.frames = 0;
    host::Application app(config, center);
    WindowGame game;
    TouchLog touches;
    app.touchInput().setSink(&touches);
    ASSERT_TRUE(app.launch(game));
    EXPECT_STREQ(game.surface->backendName(), "window");
    // step returns the number of frames it ran.
    EXPECT_EQ(app.step(5), 5);

    // --sync waits until a window with this title exists, and %1 stands for the first one found.
    // The pointer goes to (40, 30) inside it with no button held, which must not start a touch.
    if (!xdotool({"search", "--sync", "--name", "GlWindowTest", "mousemove", "--window", "%1", "40", "30"}))
        GTEST_SKIP() << "xdotool is not usable here";
    // A few frames after each mouse action let its event arrive and be logged before the next one
    // is sent.
    app.step(3);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    app.step(3);
    ASSERT_TRUE(xdotool({"mousemove_relative", "10", "5"}));
    app.step(3);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    app.step(3);

    // Down, move and up make at least three entries; the count is left open because a move may be
    // reported more than once.
    ASSERT_GE(touches.log.size(), 3u);
    EXPECT_EQ(touches.log.front().first, host::TouchPhase::Began);
    EXPECT_FLOAT_EQ(touches.log.front().second.x, 40.0f);
    EXPECT_FLOAT_EQ(touches.log.front().second.y, 30.0f);
    EXPECT_EQ(touches.log.back().first, host::TouchPhase::Ended);
    // The relative move of (10, 5) from (40, 30) ends at (50, 35).
    EXPECT_FLOAT_EQ(touches.log.back().second.x, 50.0f);
    EXPECT_FLOAT_EQ(touches.log.back().second.y, 35.0f);
    // Press, move and release must carry the same id to count as one finger.
    for (auto& entry : touches.log)
        EXPECT_EQ(entry.second.id, host::TouchInput::kMouseTouchId);
    app.terminate();
}

TEST(GlWindow, KitWindowDrawsOverTheGameAndAMouseClickReachesItsButton) {
    if (!haveDisplay())
        GTEST_SKIP() << "DISPLAY is not set";
    host::NotificationCenter center;
    host::ApplicationConfig config;
    config.frames = 0;
    host::Application app(config, center);
    WindowGame game;
    TouchLog touches;
    app.touchInput().setSink(&touches);
    ASSERT_TRUE(app.launch(game));
    ASSERT_STREQ(game.surface->backendName(), "window");

    auto window = std::make_shared<host::Window>(host::Rect(20, 10, 120, 100));
    window->setBackgroundColor(host::Color::white());
    window->layer().setCornerRadius(8);
    // Button coordinates are relative to the window at (20, 10), so it covers x 30 to 130 and y 60
    // to 100 on the surface.
    auto button = std::make_shared<host::Button>(host::Rect(10, 50, 100, 40));
    button->setTitle("OK");
    button->setBackgroundImage(host::Image::filled(host::Color::rgb(0, 0, 255)));
    int pressed = 0;
    button->addTarget(host::kControlEventTouchUpInside, [&](host::Control&) { ++pressed; });
    window->addSubview(button);
    window->makeKeyAndVisible();
    // No kit was named when the window was made; showing it must have joined it to the
    // application's own.
    EXPECT_EQ(window->kit(), &app.viewKit());
    app.step(3);

    host::Pixels pixels;
    ASSERT_TRUE(game.surface->readPixels(pixels));
    EXPECT_EQ(pixels.at(5, 5)[0], 255); // the game's red beside the window
    EXPECT_EQ(pixels.at(5, 5)[2], 0);
    // Row 40 is inside the window but above the button, which starts at row 60.
    EXPECT_EQ(pixels.at(80, 40)[1], 255); // the window's white
    EXPECT_EQ(pixels.at(35, 95)[2], 255); // the button's blue, beside its title
    EXPECT_EQ(pixels.at(35, 95)[0], 0);

    // (80, 80) is the centre of the button.
    if (!xdotool({"search", "--sync", "--name", "GlWindowTest", "mousemove", "--window", "%1", "80", "80"}))
        GTEST_SKIP() << "xdotool is not usable here";
    app.step(3);
    ASSERT_TRUE(xdotool({"click", "1"}));
    app.step(3);
    EXPECT_EQ(pressed, 1);
    // The kit keeps the click for itself, so the game's sink sees nothing.
    EXPECT_TRUE(touches.log.empty());
    // x 150 is past the window's right edge at 140 but still on the 160-pixel surface.
    ASSERT_TRUE(
        xdotool({"search", "--sync", "--name", "GlWindowTest", "mousemove", "--window", "%1", "150", "100"}));
    app.step(3);
    ASSERT_TRUE(xdotool({"click", "1"}));
    app.step(3);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(touches.log.size(), 2u); // beside the window: the game's
    app.terminate();
}
