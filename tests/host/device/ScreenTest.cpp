/*
 * Changes settings of the shared screen to values that differ from their defaults, then checks
 * that reset() brings the defaults back.
 */
#include <gtest/gtest.h>

#include "host/device/Screen.h"

using host::Screen;

TEST(ScreenTest, DefaultsDescribeALandscapePhoneAndResetRestoresThem) {
    Screen& screen = Screen::main();
    // The scale is optional: nullopt leaves it without a value, which is not the same as the
    // default 2.0.
    screen.setScale(std::nullopt);
    screen.setUserInterfaceIdiom(7);
    screen.setModel("iPad");
    screen.setStatusBarOrientation(host::kOrientationPortrait);
    EXPECT_FALSE(screen.scale().has_value());
    EXPECT_EQ(screen.userInterfaceIdiom(), 7);
    EXPECT_EQ(screen.model(), "iPad");
    EXPECT_EQ(screen.statusBarOrientation(), host::kOrientationPortrait);

    screen.reset();
    EXPECT_EQ(screen.scale(), 2.0);
    EXPECT_EQ(screen.userInterfaceIdiom(), host::kIdiomPhone);
    EXPECT_EQ(screen.model(), "iPhone");
    EXPECT_EQ(screen.statusBarOrientation(), host::kOrientationLandscapeRight);
}
