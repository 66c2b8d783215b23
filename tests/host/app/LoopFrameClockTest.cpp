/*
 * Checks how the frame clock turns intervals into whole display refreshes and when tick() calls
 * the callback. The result of tick() tells whether a frame was delivered, so it is false before
 * start() and while the clock is inactive. Deterministic tests expect one fixed dt and no waiting,
 * while the paced ones measure real time with steady_clock and leave some tolerance.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "host/app/FrameClock.h"

using host::FrameClock;

TEST(LoopFrameClock, IntervalBecomesWholeRefreshesNeverZero) {
    struct Case {
        double seconds;
        int frames;
    };
    // The count is seconds * 60 in whole refreshes: 0.25 gives 15 and 1/45 gives 1.33, so 1.
    // Anything below one refresh, zero, negative or NaN becomes 1, and huge values stop at 216000.
    // The float versions differ slightly from the doubles and must still give the same count.
    const Case cases[] = {
        {1.0 / 60.0, 1},  {static_cast<float>(1.0 / 60.0), 1},
        {1.0 / 30.0, 2},  {static_cast<float>(1.0 / 30.0), 2},
        {0.25, 15},       {1.0 / 45.0, 1},
        {1.0 / 120.0, 1}, {0.0, 1},
        {-1.0, 1},        {std::nan(""), 1},
        {1e30, 216000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameClock::framesForInterval(c.seconds), c.frames) << c.seconds;

    FrameClock clock;
    clock.setFrameInterval(0);
    EXPECT_EQ(clock.frameInterval(), 1);
    // 0.001 * 60 is 0.06 of a refresh, raised to 1. Further down, 0.1 * 60 is 6 refreshes, and 6 /
    // 60 gives the period of 0.1 s back.
    clock.setAnimationInterval(0.001);
    EXPECT_EQ(clock.frameInterval(), 1);
    clock.setAnimationInterval(0.1);
    EXPECT_EQ(clock.frameInterval(), 6);
    EXPECT_DOUBLE_EQ(clock.period(), 0.1);
}

TEST(LoopFrameClock, DeterministicStepsGiveTheFixedDtAndNoSleep) {
    FrameClock clock;
    clock.setPacing(FrameClock::Pacing::Deterministic, 0.016667);
    clock.setFrameInterval(2); // ignored for dt: every frame steps the given dt
    std::vector<double> dts;
    EXPECT_FALSE(clock.tick()) << "not started";
    clock.start([&](double dt) { dts.push_back(dt); });
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(clock.tick());
    auto spent = std::chrono::steady_clock::now() - begin;
    // A thousand frames paced at this dt would take more than 16 s, so the bound shows that no
    // tick waited.
    EXPECT_LT(spent, std::chrono::milliseconds(500));
    ASSERT_EQ(dts.size(), 1000u);
    for (double dt : dts)
        ASSERT_EQ(dt, 0.016667);
    EXPECT_EQ(clock.framesDelivered(), 1000u);
    EXPECT_NEAR(clock.timestamp(), 16.667, 1e-9);
}

TEST(LoopFrameClock, InactiveStopsCallingAndResumesWithAFreshFrameTime) {
    FrameClock clock;
    clock.setFrameInterval(1);
    std::vector<double> dts;
    clock.start([&](double dt) { dts.push_back(dt); });
    EXPECT_TRUE(clock.tick());
    clock.setActive(false);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(clock.tick());
    EXPECT_FALSE(clock.tick());
    // Inactive ticks still wait for the display instead of spinning.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(15));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    clock.setActive(true);
    EXPECT_TRUE(clock.tick());
    ASSERT_EQ(dts.size(), 2u);
    // The pause of well over 100 ms is not in the first dt after activation.
    EXPECT_GT(dts[1], 0.0);
    // The bound lies below the 100 ms sleep, so a dt measured across the pause would fail.
    EXPECT_LT(dts[1], 0.09);
}

TEST(LoopFrameClock, TimerPacesAtTheInterval) {
    FrameClock clock;
    clock.setFrameInterval(2); // 30 frames per second
    int frames = 0;
    clock.start([&](double) { ++frames; });
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        clock.tick();
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(frames, 4);
    // The first tick is immediate, then three periods of 1/30 s.
    EXPECT_GE(spent, 3 * (2.0 / 60.0) - 0.003);
}

TEST(LoopFrameClock, CallbackMayRestartOrStopTheClock) {
    FrameClock clock;
    clock.setPacing(FrameClock::Pacing::Deterministic, 0.01);
    std::vector<int> calls;
    FrameClock::Callback second = [&](double) {
        calls.push_back(2);
        clock.stop();
    };
    clock.start([&](double) {
        calls.push_back(1);
        clock.start(second); // replaces the running callback from inside it
    });
    // The first tick runs callback 1, which installs the second; the second tick runs that one,
    // which stops the clock. The last two ticks must call nothing.
    for (int i = 0; i < 4; ++i)
        clock.tick();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(clock.isRunning());
}
