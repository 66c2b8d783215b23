/*
 * Runs the Device functions against the host layer: the tests set the screen's scale, idiom, model
 * and orientation, then read back sounds, timer state and sensor samples. The screen object is
 * shared, so it is reset after each test. The DPI is kept for the whole process and that reset
 * does not undo it. The last test follows a sample from its injection through the accelerometer
 * and event dispatchers to a listener.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerAcceleration.h"
#include "host/device/IdleTimer.h"
#include "host/input/MotionManager.h"
#include "host/device/Screen.h"
#include "host/device/SystemSound.h"
#include "platform/AccelerometerDispatcher.h"
#include "platform/Device.h"

using gx::Device;

namespace {

class DeviceTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so changed screen settings don't reach
    // the next one.
    void TearDown() override { host::Screen::main().reset(); }
};

} // namespace

TEST_F(DeviceTest, DPIIsComputedOnceFromScaleAndIdiom) {
    // These settings must be in place before the first getDPI call in the process, as that call
    // fixes the value.
    host::Screen::main().setScale(2.0);
    host::Screen::main().setUserInterfaceIdiom(host::kIdiomPhone);
    EXPECT_EQ(Device::getDPI(), 326);
    // Fixed for the life of the process.
    host::Screen::main().setScale(3.0);
    host::Screen::main().setUserInterfaceIdiom(host::kIdiomPad);
    EXPECT_EQ(Device::getDPI(), 326);
}

TEST_F(DeviceTest, KeepScreenOnDisablesTheIdleTimer) {
    Device::setKeepScreenOn(true);
    EXPECT_TRUE(host::IdleTimer::isDisabled());
    // Also leaves the timer enabled, which the fixture's reset of the screen does not do.
    Device::setKeepScreenOn(false);
    EXPECT_FALSE(host::IdleTimer::isDisabled());
}

TEST_F(DeviceTest, VibrationSoundDependsOnTheModelNotTheDuration) {
    struct Row {
        const char* model;
        float duration;
        std::uint32_t id;
        bool alert;
    };
    // The duration plays no part: 0 and 5 seconds give the same sound. "iPhone Simulator" shows
    // that the model must match in full, not just at its start.
    const Row rows[] = {
        {"iPhone", 0.0f, 1352, false},
        {"iPhone", 5.0f, 1352, false},
        {"iPad", 0.2f, 4095, true},
        {"iPhone Simulator", 1.0f, 4095, true},
    };
    for (const Row& row : rows) {
        // Empties the record so that the single entry expected below belongs to this row.
        host::SystemSound::clearPlayed();
        host::Screen::main().setModel(row.model);
        Device::vibrate(row.duration);
        const auto played = host::SystemSound::played();
        ASSERT_EQ(played.size(), 1u) << row.model;
        EXPECT_EQ(played[0].id, row.id) << row.model;
        EXPECT_EQ(played[0].alert, row.alert) << row.model;
    }
}

TEST_F(DeviceTest, AccelerometerSamplesAreTurnedToTheOrientationAndReachListeners) {
    // A new instance is needed to see the default interval, which earlier use could have changed.
    gx::AccelerometerDispatcher::destroyInstance();
    gx::AccelerometerDispatcher* accelerometer = gx::AccelerometerDispatcher::getInstance();
    EXPECT_DOUBLE_EQ(accelerometer->getMotionManager().accelerometerUpdateInterval(), 0.02);
    Device::setAccelerometerInterval(0.1f);
    // The interval passes through a float, and 0.1f is not exactly the double 0.1.
    EXPECT_NEAR(accelerometer->getMotionManager().accelerometerUpdateInterval(), 0.1, 1e-6);

    auto* dispatcher = new gx::EventDispatcher();
    dispatcher->setEnabled(true);
    accelerometer->setEventDispatcher(dispatcher);
    std::vector<gx::Acceleration> got;
    auto* listener = gx::EventListenerAcceleration::create(
        [&](gx::Acceleration* acc, gx::Event*) { got.push_back(*acc); });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    // Nothing arrives before the accelerometer is enabled.
    EXPECT_EQ(host::MotionManager::injectAccelerometerData({0.5, 0.25, 0.75, 1.0}), 0);
    Device::setAccelerometerEnabled(true);

    struct Row {
        int orientation;
        double x;
        double y;
    };
    // The input's x and y differ, so a swap or a wrong sign shows. Landscape right turns (0.5,
    // 0.25) into (-y, x) = (-0.25, 0.5), and landscape left into (y, -x) = (0.25, -0.5).
    const Row rows[] = {
        {host::kOrientationPortrait, 0.5, 0.25},
        {host::kOrientationPortraitUpsideDown, -0.25, -0.5},
        {host::kOrientationLandscapeRight, -0.25, 0.5},
        {host::kOrientationLandscapeLeft, 0.25, -0.5},
    };
    for (const Row& row : rows) {
        got.clear();
        host::Screen::main().setStatusBarOrientation(row.orientation);
        EXPECT_EQ(host::MotionManager::injectAccelerometerData({0.5, 0.25, 0.75, 42.0}), 1);
        ASSERT_EQ(got.size(), 1u) << row.orientation;
        EXPECT_DOUBLE_EQ(got[0].x, row.x) << row.orientation;
        EXPECT_DOUBLE_EQ(got[0].y, row.y) << row.orientation;
        EXPECT_DOUBLE_EQ(got[0].z, 0.75);
        EXPECT_DOUBLE_EQ(got[0].timestamp, 42.0);
    }

    // An unknown orientation drops the sample.
    got.clear();
    host::Screen::main().setStatusBarOrientation(0);
    host::MotionManager::injectAccelerometerData({0.5, 0.25, 0.75, 43.0});
    EXPECT_TRUE(got.empty());

    // A valid orientation is restored first, so that the silence below comes from disabling and
    // not from a dropped sample.
    host::Screen::main().setStatusBarOrientation(host::kOrientationPortrait);
    Device::setAccelerometerEnabled(false);
    EXPECT_EQ(host::MotionManager::injectAccelerometerData({0.5, 0.25, 0.75, 44.0}), 0);
    EXPECT_TRUE(got.empty());

    // The accelerometer was given this event dispatcher, so it goes first. Clearing the pool then
    // drops the autoreleased listener, whose callback refers to the local vector.
    gx::AccelerometerDispatcher::destroyInstance();
    dispatcher->release();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}
