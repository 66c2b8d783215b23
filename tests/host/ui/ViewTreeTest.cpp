/*
 * Builds small view trees by hand and checks what is reported about them: sibling and window
 * order, lookups by tag, identifier and text, frames and hits under a transform, and the screen
 * values a device profile sets. Two of the tests go through a ViewKitDriver, whose kit keeps the
 * window list and the key window; the transform test works on a bare Window. The views are held by
 * shared_ptr here, so they outlive their removal from the tree and can still be questioned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/device/Screen.h"
#include "host/ui/Label.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

TEST(ViewTree, OrderTagsAndTheDumpFollowTheTree) {
    testsupport::ViewKitDriver driver({375, 667}, 2.0);
    auto window = std::make_shared<Window>(Rect(0, 0, 375, 667));
    auto back = std::make_shared<View>(Rect(0, 0, 375, 100));
    auto front = std::make_shared<Label>(Rect(10, 20, 100, 30));
    front->setText("登录");
    front->setTag(7);
    front->setAccessibilityIdentifier("title");
    auto middle = std::make_shared<View>(Rect(5, 5, 10, 10));
    middle->setAlpha(0.5);
    middle->setHidden(true);
    window->addSubview(back);
    window->addSubview(front);
    // Lands between the two views already added, so the order from the back is back, middle,
    // front, as the dump lists it.
    window->insertSubviewBelow(middle, front.get());
    window->setWindowLevel(kWindowLevelAlert);
    window->makeKeyAndVisible();
    auto low = std::make_shared<Window>(Rect(0, 0, 10, 10));
    low->makeKeyAndVisible();

    EXPECT_EQ(driver.kit().keyWindow(), low.get());
    auto windows = driver.kit().windows();
    // Three, though the test makes two: the dump's first line is a further full-size window.
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows.back(), window); // the alert level stays in front of the later normal window
    EXPECT_EQ(window->viewWithTag(7), front.get());
    EXPECT_EQ(driver.findByIdentifier("title"), front.get());
    EXPECT_EQ(driver.findByText("登录"), front.get());
    EXPECT_EQ(front->window(), window.get());
    EXPECT_EQ(driver.dump(), "Window (0 0; 375 x 667)\n"
                             "Window (0 0; 10 x 10)\n"
                             "Window (0 0; 375 x 667)\n"
                             "  View (0 0; 375 x 100)\n"
                             "  View (5 5; 10 x 10) hidden alpha=0.5\n"
                             "  Label (10 20; 100 x 30) \"登录\" id=title tag=7\n");

    front->removeFromSuperview();
    EXPECT_EQ(front->superview(), nullptr);
    EXPECT_EQ(front->window(), nullptr);
    EXPECT_EQ(window->subviews().size(), 2u);
    // With the key window gone, the remaining one becomes key without being asked to.
    driver.kit().removeWindow(low.get());
    EXPECT_EQ(driver.kit().keyWindow(), window.get());
    // A view cannot become its own ancestor's child.
    back->addSubview(back);
    // The window already holds middle, so this would close a loop; it must change neither side.
    middle->addSubview(window);
    EXPECT_TRUE(back->subviews().empty());
    EXPECT_EQ(window->superview(), nullptr);
}

TEST(ViewTree, TransformsMoveFramesConversionsAndHits) {
    auto root = std::make_shared<Window>(Rect(0, 0, 400, 400));
    auto box = std::make_shared<View>(Rect(100, 100, 100, 50));
    root->addSubview(box);
    box->setTransform(AffineTransform::rotation(M_PI / 2));
    // Turned a quarter about its centre (150, 125): 50 wide, 100 tall; the bounds stay.
    Rect f = box->frame();
    // cos(M_PI / 2) is not exactly zero in floating point, hence the tolerance; the bounds are
    // compared exactly because the transform leaves them alone.
    EXPECT_NEAR(f.x, 125, 1e-9);
    EXPECT_NEAR(f.y, 75, 1e-9);
    EXPECT_NEAR(f.width, 50, 1e-9);
    EXPECT_NEAR(f.height, 100, 1e-9);
    EXPECT_EQ(box->bounds().width, 100);
    // The bounds' top left corner is now the top right of the turned box.
    Point corner = box->convertTo({0, 0}, nullptr);
    // From the centre the corner lies at (-50, -25); a quarter turn with y pointing down makes
    // that (25, -50), so it lands on (150 + 25, 125 - 50).
    EXPECT_NEAR(corner.x, 175, 1e-9);
    EXPECT_NEAR(corner.y, 75, 1e-9);
    Point back = box->convertFrom(corner, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The point is 45 below the centre: within the turned half height of 50, past the unturned 25.
    EXPECT_EQ(root->hitTest({150, 170}), box.get());  // inside the turned box, outside the unturned
    EXPECT_EQ(root->hitTest({190, 125}), root.get()); // inside the unturned only
    // A view that takes no touches is passed over, and the hit falls to the window behind it.
    box->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({150, 170}), root.get());
}

TEST(ViewTree, DeviceProfilesSetWhatLayoutsReadAndGoAwayAfter) {
    struct Row {
        testsupport::DeviceProfile profile;
        double inset;
        int pixelWidth;
    };
    const Row rows[] = {{testsupport::DeviceProfile::portraitPhone(), 0.0, 750},
                        {testsupport::DeviceProfile::landscapePhoneWithHomeIndicator(), 21.0, 2436}};
    for (const Row& r : rows) {
        {
            // The inner block ends the driver before the checks after it, which expect the default
            // screen again: no inset, 960 wide.
            testsupport::ViewKitDriver driver(r.profile);
            auto window =
                std::make_shared<Window>(Rect(0, 0, r.profile.screen.width, r.profile.screen.height));
            window->makeKeyAndVisible();
            EXPECT_EQ(window->safeAreaBottomInset(), r.inset);
            EXPECT_EQ(Screen::main().boundsWidth(), r.profile.screen.width);
            EXPECT_EQ(Screen::main().systemVersion(), "12.0");
            driver.render();
            EXPECT_EQ(driver.kit().pixelWidth(), r.pixelWidth);
        }
        EXPECT_EQ(Screen::main().bottomSafeAreaInset(), 0.0);
        EXPECT_EQ(Screen::main().boundsWidth(), 960.0);
    }
    EXPECT_FALSE(Screen::main().machineIdentifier().empty());
}

} // namespace
