/*
 * Checks pausing, resuming and invalidating a run-loop timer under the driver's virtual clock, by
 * the moments at which its block runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sdk/ui/TimerPyxAddition.h"

#include "host/app/MainQueue.h"
#include "support/ViewKitDriver.h"

namespace {

using sdk::TimerPyxAddition;

TEST(TimerPyxAddition, PauseResumeAndInvalidated) {
    testsupport::ViewKitDriver driver;
    std::vector<double> fired;
    auto timer = TimerPyxAddition::scheduledTimerWithTimeInterval(
        1.0, true, [&](host::RunLoopTimer&) { fired.push_back(driver.queue().now()); });
    driver.advance(2.5);
    EXPECT_EQ(fired, (std::vector<double>{1.0, 2.0}));

    TimerPyxAddition::pause(*timer);
    driver.advance(10.0);
    EXPECT_EQ(fired.size(), 2u);

    // Resuming makes the timer due at once, so advancing by 0.0 fires it at 2.5 + 10 = 12.5, off
    // the old whole-second beat.
    TimerPyxAddition::resume(*timer);
    driver.advance(0.0);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired.back(), 12.5);

    TimerPyxAddition::pause(*timer);
    TimerPyxAddition::resumeWithTimeInterval(*timer, 0.25);
    driver.advance(0.3);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_DOUBLE_EQ(fired.back(), 12.75);

    // After invalidation the three calls must leave the timer dead, so the count stays at 4.
    timer->invalidate();
    TimerPyxAddition::resume(*timer);
    TimerPyxAddition::resumeWithTimeInterval(*timer, 0.1);
    TimerPyxAddition::pause(*timer);
    driver.advance(5.0);
    EXPECT_EQ(fired.size(), 4u);
}

// The block gets the very timer that was returned, which is no longer valid once it has fired.
TEST(TimerPyxAddition, OneShotGivesTheBlockItsTimer) {
    testsupport::ViewKitDriver driver;
    host::RunLoopTimer* seen = nullptr;
    auto timer = TimerPyxAddition::scheduledTimerWithTimeInterval(0.5, false,
                                                                  [&](host::RunLoopTimer& t) { seen = &t; });
    driver.advance(1.0);
    EXPECT_EQ(seen, timer.get());
    EXPECT_FALSE(timer->isValid());
}

} // namespace
