/*
 * Runs the application loop with a headless surface and checks how it delivers frames, stops them
 * and reports a failed launch. The delegate opens a surface at launch and starts the frame clock
 * with a callback into itself, so a delivered frame records its dt and presents a clear colour.
 * The tests either let run() go through the configured frames or launch and step by hand, then
 * compare the recorded steps, the tick count, the state and the pixels.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "host/app/Application.h"
#include "host/app/ApplicationDelegate.h"
#include "host/app/NotificationCenter.h"

namespace {

// A game in miniature: opens a headless surface, draws a colour per frame.
class ClearingGame : public host::ApplicationDelegate {
public:
    bool didFinishLaunching(host::Application& app) override {
        host::SurfaceConfig config;
        config.width = 32;
        config.height = 32;
        config.samples = 4;
        surface = app.openSurface(config);
        // Giving up before the clock starts keeps frame() from ever running without a surface.
        if (!surface)
            return false;
        app.frameClock().start([this](double dt) { frame(dt); });
        return true;
    }
    void frame(double dt) {
        dts.push_back(dt);
        surface->makeCurrent();
        // The current dt is already in the vector, so the first frame gives 1 (red) and the second
        // 0 (blue).
        float shade = static_cast<float>(dts.size() % 2);
        glClearColor(shade, 0.0f, 1.0f - shade, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        surface->present();
    }
    host::Surface* surface = nullptr;
    std::vector<double> dts;
};

} // namespace

TEST(LoopApplication, DeterministicRunStepsExactlyNFramesWithTheFixedDt) {
    host::NotificationCenter center;
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = 7;
    config.dt = 0.016667;
    host::Application app(config, center);
    ClearingGame game;
    EXPECT_EQ(app.run(game), 0);
    ASSERT_EQ(game.dts.size(), 7u);
    for (double dt : game.dts)
        EXPECT_EQ(dt, 0.016667);
    EXPECT_EQ(app.state(), host::Application::State::NotRunning);

    // The last frame stays readable after the run (7 is odd: red).
    host::Pixels pixels;
    ASSERT_TRUE(app.surface()->readPixels(pixels));
    EXPECT_EQ(pixels.at(31, 31)[0], 255);
    EXPECT_EQ(pixels.at(31, 31)[2], 0);
}

TEST(LoopApplication, TestsStepFramesAndFramesStopWhileInactive) {
    host::NotificationCenter center;
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = 0; // deterministic; tests step by hand
    host::Application app(config, center);
    ClearingGame game;
    ASSERT_TRUE(app.launch(game));
    EXPECT_EQ(host::Application::shared(), &app);
    EXPECT_EQ(app.step(3), 3);
    app.simulate(host::LifecycleCall::WillResignActive);
    EXPECT_EQ(app.step(5), 0);
    app.simulate(host::LifecycleCall::DidBecomeActive);
    EXPECT_EQ(app.step(2), 2);
    app.requestQuit();
    EXPECT_EQ(app.step(2), 0);
    // Steps asked for while inactive still count as ticks, 3 + 5 + 2 = 10, but the two after
    // requestQuit() do not.
    EXPECT_EQ(app.ticks(), 10u);
    app.terminate();
}

TEST(LoopApplication, LaunchFailureEndsTheRun) {
    struct Refusing : host::ApplicationDelegate {
        bool didFinishLaunching(host::Application&) override { return false; }
        void didBecomeActive() override { FAIL() << "never active"; }
    } refusing;
    host::NotificationCenter center;
    host::ApplicationConfig config;
    // With three frames configured, zero ticks can only come from the refused launch.
    config.frames = 3;
    host::Application app(config, center);
    EXPECT_EQ(app.run(refusing), 1);
    EXPECT_EQ(app.ticks(), 0u);
}
