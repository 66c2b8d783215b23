/*
 * Checks how clock ticks become director frames. DirectorCaller sits between the host's frame
 * clock and the director: it turns an interval in seconds into a count of display refreshes, and
 * passes a tick on only while the host application is active. The caller is a singleton that
 * observes a notification center, so cases with a local center destroy the caller before that
 * center goes out of scope.
 */
#include "engine/director/DirectorTestSupport.h"
#include "host/app/Application.h"
#include "host/app/ApplicationDelegate.h"
#include "host/app/FrameClock.h"
#include "host/app/NotificationCenter.h"
#include "platform/Application.h"

namespace {

// An application object whose launch answer the test chooses.
class TestApplication : public gx::Application {
public:
    bool applicationDidFinishLaunching() override { return launches; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    bool launches = true;
};

// Starts the application object from the host's launch, as the shell does.
class Launcher : public host::ApplicationDelegate {
public:
    explicit Launcher(gx::Application& application) : _application(application) {}
    bool didFinishLaunching(host::Application&) override {
        _application.run();
        return true;
    }

private:
    gx::Application& _application;
};

// Zero frames and no window: the test drives the frames itself, through step or doCaller, and `dt`
// is the time each step reports.
host::ApplicationConfig deterministic(double dt) {
    host::ApplicationConfig config;
    config.headless = true;
    config.frames = 0;
    config.dt = dt;
    return config;
}

class FrameCaller : public DirectorFixture {
protected:
    // The caller outlives a single test, so one left by an earlier case is dropped first and each
    // case starts with a fresh interval and clock.
    void SetUp() override {
        gx::DirectorCaller::destroy();
        DirectorFixture::SetUp();
    }
};

} // namespace

TEST_F(FrameCaller, IntervalIsRefreshesPerFrameTruncatedAndNeverBelowOne) {
    struct Case {
        double seconds;
        int refreshes;
    };
    // At 60 refreshes a second, 0.25 s is 15. 1/45 s is 1.33 and is cut to 1; 1/120 s is 0.5,
    // which would be cut to 0 and is raised to 1, as is an interval of zero.
    const Case cases[] = {{1.0 / 30, 2}, {1.0 / 60, 1}, {0.25, 15}, {1.0 / 45, 1}, {1.0 / 120, 1}, {0.0, 1}};
    gx::DirectorCaller* caller = gx::DirectorCaller::getInstance();
    for (const Case& c : cases) {
        caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(caller->getInterval(), c.refreshes) << c.seconds;
        EXPECT_EQ(caller->clock().frameInterval(), c.refreshes) << c.seconds;
        EXPECT_TRUE(caller->clock().isRunning()) << "setting the interval starts the loop";
    }
    caller->stopMainLoop();
    EXPECT_FALSE(caller->clock().isRunning());
}

TEST_F(FrameCaller, TicksReachTheDirectorOnlyWhileTheApplicationIsActive) {
    host::NotificationCenter center;
    host::Application app(deterministic(0.01), center);
    gx::DirectorCaller* caller = gx::DirectorCaller::getInstance();
    EXPECT_FALSE(caller->isAppActive()) << "a host application that has not launched is not active";

    // doCaller is called directly, so the clock plays no part and the frame count depends on the
    // active state alone: 0 before the application is active, 1 after, and still 1 once it
    // resigns.
    caller->doCaller(0.01);
    EXPECT_EQ(director->getTotalFrames(), 0u);
    center.post(host::kAppDidBecomeActiveNotification);
    caller->doCaller(0.01);
    EXPECT_EQ(director->getTotalFrames(), 1u);
    center.post(host::kAppWillResignActiveNotification);
    caller->doCaller(0.01);
    EXPECT_EQ(director->getTotalFrames(), 1u);
    gx::DirectorCaller::destroy(); // it observes this center
}

TEST_F(FrameCaller, RunStartsTheLoopWhenLaunchingSucceedsAndStepsTheFixedDelta) {
    host::NotificationCenter center;
    host::Application app(deterministic(0.01), center);
    TestApplication application;
    Launcher launcher(application);
    // launch calls the launcher, which calls run; run asks the application object and, on a true
    // answer, starts the clock checked next.
    ASSERT_TRUE(app.launch(launcher));
    EXPECT_TRUE(app.frameClock().isRunning());

    EXPECT_EQ(app.step(5), 5);
    EXPECT_EQ(director->getTotalFrames(), 5u);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.01f);

    // Dropping the caller ends the loop started above. The clock check below therefore shows that
    // a refused launch starts no new one.
    gx::DirectorCaller::destroy();
    application.launches = false;
    EXPECT_EQ(application.run(), 0);
    EXPECT_FALSE(app.frameClock().isRunning());
    gx::DirectorCaller::destroy();
}

TEST_F(FrameCaller, DirectorIntervalReachesTheDisplayLinkOnlyWhileAnimating) {
    TestApplication application;
    gx::DirectorCaller* caller = gx::DirectorCaller::getInstance();

    director->stopAnimation();
    // The new value is stored but not passed on; startAnimation hands it over, and 1/30 s then
    // becomes 2 refreshes.
    director->setAnimationInterval(1.0f / 30);
    EXPECT_EQ(caller->getInterval(), 1) << "while stopped only the stored value changes";
    director->startAnimation();
    EXPECT_EQ(caller->getInterval(), 2);

    director->pause();
    // 15 refreshes is a quarter of a second: pausing slows the loop instead of stopping it.
    // Resuming brings back the stored 1/30 s.
    EXPECT_EQ(caller->getInterval(), 15);
    director->resume();
    EXPECT_EQ(caller->getInterval(), 2);
}
