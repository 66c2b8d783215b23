/*
 * Checks that an injected accelerometer reading goes to the managers running at that moment, and
 * that the call returns how many handlers it ran. Between injections managers are started, stopped
 * and destroyed, and the returned count shows who was still reached.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/input/MotionManager.h"

using host::AccelerometerData;
using host::MotionManager;

TEST(MotionManagerTest, InjectedReadingsReachOnlyRunningManagers) {
    MotionManager running;
    MotionManager idle;
    std::vector<AccelerometerData> got;
    running.startAccelerometerUpdates([&](const AccelerometerData& d) { got.push_back(d); });
    EXPECT_TRUE(running.isAccelerometerActive());
    EXPECT_FALSE(idle.isAccelerometerActive());

    EXPECT_EQ(MotionManager::injectAccelerometerData({0.5, -0.25, 1.0, 12.5}), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].x, 0.5);
    EXPECT_DOUBLE_EQ(got[0].y, -0.25);
    EXPECT_DOUBLE_EQ(got[0].z, 1.0);
    EXPECT_DOUBLE_EQ(got[0].timestamp, 12.5);

    running.stopAccelerometerUpdates();
    EXPECT_EQ(MotionManager::injectAccelerometerData({}), 0);
    EXPECT_EQ(got.size(), 1u);

    running.setAccelerometerUpdateInterval(0.05);
    EXPECT_DOUBLE_EQ(running.accelerometerUpdateInterval(), 0.05);
}

TEST(MotionManagerTest, AHandlerMayStopOthersAndDestroyedManagersAreForgotten) {
    auto first = std::make_unique<MotionManager>();
    auto second = std::make_unique<MotionManager>();
    // Whichever runs first stops the other: exactly one is called.
    first->startAccelerometerUpdates([&](const AccelerometerData&) { second->stopAccelerometerUpdates(); });
    // Each handler stops the other manager, so the injection has to check that a manager is still
    // running just before calling it. Calling everyone who was running at the start would return
    // 2.
    second->startAccelerometerUpdates([&](const AccelerometerData&) { first->stopAccelerometerUpdates(); });
    EXPECT_EQ(MotionManager::injectAccelerometerData({}), 1);

    second.reset();
    // Replaces the handler that reaches through second, which is null by now. It also starts first
    // again in case it was the one stopped.
    first->startAccelerometerUpdates([](const AccelerometerData&) {});
    EXPECT_EQ(MotionManager::injectAccelerometerData({}), 1);
    first.reset();
    EXPECT_EQ(MotionManager::injectAccelerometerData({}), 0);
}
