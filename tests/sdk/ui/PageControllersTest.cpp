/*
 * Checks how the SDK's pages and navigation controllers behave on a driven screen: going back,
 * titles, the keyboard, orientation, the back swipe and the choice of the top window. The tests
 * put a window on the driver's screen, build a controller stack in it, then tap, drag or type
 * through the driver as a user would. Transitions take driver time, so a test advances the clock
 * before it reads the settled state, and skips that where the state during a transition is the
 * point.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sdk/ui/DovWindowManager.h"
#include "sdk/ui/PyxBaseNav.h"
#include "sdk/ui/PyxBaseVC.h"
#include "sdk/ui/PyxNavigationController.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/Image.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/TabBarController.h"
#include "host/ui/TextField.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

using host::Rect;

// The window matches the driver's screen, is opaque and visible, and so meets the conditions for
// the top window. It also becomes the key window, which the top window test has to undo.
std::shared_ptr<host::Window> fullScreenWindow(testsupport::ViewKitDriver& driver) {
    const host::Size screen = driver.kit().screenSize();
    auto window = std::make_shared<host::Window>(Rect(0, 0, screen.width, screen.height));
    window->setOpaque(true);
    window->makeKeyAndVisible();
    return window;
}

// A navigation controller presented over a window's root, holding the pages given.
struct PresentedStack {
    std::shared_ptr<host::Window> window;
    std::shared_ptr<host::ViewController> presenter = std::make_shared<host::ViewController>();
    std::shared_ptr<sdk::PyxNavigationController> nav = std::make_shared<sdk::PyxNavigationController>();

    // The driver must be created before the stack and outlive it. Each push gets half a second,
    // because this navigation controller animates even when told not to, and the next push should
    // find the stack at rest.
    PresentedStack(testsupport::ViewKitDriver& driver, int pages) : window(fullScreenWindow(driver)) {
        window->setRootViewController(presenter);
        for (int i = 0; i < pages; ++i) {
            nav->pushViewController(std::make_shared<sdk::PyxBaseVC>(), false);
            driver.advance(0.5);
        }
        presenter->present(nav, false);
        driver.advance(0.5);
    }
    // The cast holds because only PyxBaseVC pages are pushed here. It needs a stack of at least
    // one page.
    sdk::PyxBaseVC& top() const { return static_cast<sdk::PyxBaseVC&>(*nav->topViewController()); }
};

TEST(PyxBaseVC, PopActionDismissesTheRootAndPopsADeeperPage) {
    // One page makes the top page the root, two make it a deeper page; popAction has to tell these
    // apart by itself.
    for (int pages : {1, 2}) {
        testsupport::ViewKitDriver driver({375, 667}, 1.0);
        PresentedStack stack(driver, pages);
        stack.top().SetBarTitleViewWithTitle("支付中心", nullptr);
        driver.advance(0.1);
        ASSERT_NE(stack.nav->navigationBar().viewWithTag(sdk::PyxBaseVC::kTitleViewTag), nullptr);
        stack.top().popAction();
        // Checked before any time passes: the title view sits in the bar that all pages share, so
        // it has to go at once or it would stay over the next page.
        EXPECT_EQ(stack.nav->navigationBar().viewWithTag(sdk::PyxBaseVC::kTitleViewTag), nullptr);
        driver.advance(1.0);
        if (pages == 1) {
            EXPECT_EQ(stack.presenter->presentedViewController(), nullptr);
            // Dismissing ends the presentation but takes nothing off the stack, so the single page
            // is still there. In the other case the size falls from 2 to 1 while the controller
            // stays presented.
            EXPECT_EQ(stack.nav->viewControllers().size(), 1u);
        } else {
            EXPECT_EQ(stack.presenter->presentedViewController(), stack.nav.get());
            EXPECT_EQ(stack.nav->viewControllers().size(), 1u);
        }
    }
}

TEST(PyxBaseVC, BackItemTitleLabelAndHiddenBackButton) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    PresentedStack stack(driver, 2);
    sdk::PyxBaseVC& page = stack.top();
    // This reference and the one to the page point into the top page, which may be freed once it
    // is popped. After the tap the test asks the stack again instead of using them.
    const auto& left = page.navigationItem().leftBarButtonItem();
    ASSERT_TRUE(left && left->customView());
    EXPECT_EQ(left->customView()->frame().width, 70);
    ASSERT_EQ(left->customView()->subviews().size(), 1u);
    EXPECT_EQ(left->customView()->subviews()[0]->frame().height, 25);

    page.setTitle("充值");
    ASSERT_TRUE(page.titlelable());
    EXPECT_EQ(page.navigationItem().titleView(), page.titlelable());
    EXPECT_EQ(page.titlelable()->displayedText(), "充值");
    // The text goes to the page's own label in the title view, and the controller's title stays
    // empty. Code that reads title() will not find the text.
    EXPECT_TRUE(page.title().empty());

    // The back button pops through the page's back action.
    driver.tap(*left->customView()->subviews()[0]);
    driver.advance(1.0);
    EXPECT_EQ(stack.nav->viewControllers().size(), 1u);
    EXPECT_TRUE(stack.top().navigationItem().leftBarButtonItem()->customView()->subviews().size() == 1u);
}

// Return resigns and inserts nothing; a pasted text with a line break among other
// characters is taken as it is.
TEST(PyxBaseVC, ReturnClosesTheKeyboard) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    PresentedStack stack(driver, 1);
    auto field = std::make_shared<host::TextField>(Rect(20, 100, 200, 40));
    // The page acts as the field's delegate, so the handling of Return below is the page's own.
    field->setDelegate(&stack.top());
    stack.top().view().addSubview(field);
    driver.tap(*field);
    ASSERT_TRUE(field->isFirstResponder());
    driver.textInput().insertText("ab");
    driver.textInput().insertText("c\nd");
    EXPECT_EQ(field->text(), "abc\nd");
    // A line break that arrives alone counts as the Return key, unlike the one inside the text
    // before it.
    driver.textInput().insertText("\n");
    EXPECT_EQ(field->text(), "abc\nd");
    EXPECT_FALSE(field->isFirstResponder());

    // A touch on the page closes the keyboard too.
    driver.tap(*field);
    ASSERT_TRUE(field->isFirstResponder());
    // Well outside the field, which spans 20 to 220 across and 100 to 140 down, so the touch
    // reaches the page itself.
    driver.tapAt({300, 500});
    EXPECT_FALSE(field->isFirstResponder());
}

TEST(PyxNavigationController, BackButtonOnlyAboveTheRootAndAlwaysAnimated) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    auto window = fullScreenWindow(driver);
    auto nav = std::make_shared<sdk::PyxNavigationController>();
    auto tabs = std::make_shared<host::TabBarController>();
    // The tab bar is there so that hiding it for pushed pages can be observed.
    tabs->setViewControllers({nav});
    window->setRootViewController(tabs);
    auto root = std::make_shared<host::ViewController>();
    nav->pushViewController(root, false);
    // The first page has nothing to go back to, so it gets no back button and keeps the tab bar.
    EXPECT_EQ(root->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_FALSE(root->hidesBottomBarWhenPushed());
    driver.advance(0.5);

    auto second = std::make_shared<host::ViewController>();
    nav->pushViewController(second, false);
    EXPECT_TRUE(nav->isTransitioning()) << "a push without animation is animated";
    ASSERT_TRUE(second->navigationItem().leftBarButtonItem());
    EXPECT_EQ(second->navigationItem().leftBarButtonItem()->customView()->frame().width, 25);
    EXPECT_TRUE(second->hidesBottomBarWhenPushed());
    driver.advance(0.5);
    // Read after the transition, once the push has taken full effect.
    EXPECT_TRUE(tabs->isTabBarHidden());

    driver.tap(*second->navigationItem().leftBarButtonItem()->customView());
    driver.advance(0.5);
    EXPECT_EQ(nav->topViewController(), root.get());

    EXPECT_EQ(nav->navigationBar().barTintColor(), host::Color::white());
    ASSERT_TRUE(nav->navigationBar().shadowImage());
    // The first pixel stands for the shadow: its red channel is 240 and its alpha 255, an opaque
    // light tone.
    const host::Pixels shadow = nav->navigationBar().shadowImage()->pixels();
    EXPECT_EQ(shadow.rgba[0], 240);
    EXPECT_EQ(shadow.rgba[3], 255);
}

TEST(PyxBaseNav, SwipeAnswersAndOrientationFromTheTopPage) {
    // Both answers differ from those of the plain root page or are refusals, so they can be told
    // apart when the navigation controller passes them on.
    struct Landscape : host::ViewController {
        unsigned supportedInterfaceOrientations() const override { return host::kOrientationMaskLandscape; }
        bool shouldAutorotate() const override { return false; }
    };
    testsupport::ViewKitDriver driver({960, 640}, 1.0);
    auto window = fullScreenWindow(driver);
    auto nav = std::make_shared<sdk::PyxBaseNav>(std::make_shared<host::ViewController>());
    window->setRootViewController(nav);
    driver.advance(0.1);
    // With only the root on the stack there is no page to swipe back to.
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin());
    EXPECT_EQ(nav->supportedInterfaceOrientations(), unsigned(host::kOrientationMaskAll));
    nav->push(std::make_shared<Landscape>(), true);
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin()) << "during the transition";
    driver.advance(0.5);
    EXPECT_TRUE(nav->gestureRecognizerShouldBegin());
    EXPECT_EQ(nav->supportedInterfaceOrientations(), unsigned(host::kOrientationMaskLandscape));
    EXPECT_FALSE(nav->shouldAutorotate());
    EXPECT_EQ(host::BarButtonItem::appearance().titleTextAttributes().color, host::Color::black());

    // Once per process: the first controller that asks gets the swipe.
    auto other = std::make_shared<sdk::PyxBaseNav>(std::make_shared<host::ViewController>());
    // The order of these two calls decides who gets the swipe. Since the claim lasts for the whole
    // process, no other test run in it may call overrideGesture earlier.
    nav->overrideGesture();
    other->overrideGesture();
    EXPECT_TRUE(nav->isFullScreenBackSwipeEnabled());
    EXPECT_FALSE(other->isFullScreenBackSwipeEnabled());
    // Starts at x = 400 on a screen 960 wide, far from the edge, so the pop can only come from the
    // full-screen swipe.
    driver.drag({{400, 300}, {450, 300}, {600, 300}, {800, 300}});
    driver.advance(1.0);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST(DovWindowManager, TopWindowPassesOverSmallHiddenAndClearWindows) {
    testsupport::ViewKitDriver driver({375, 667}, 1.0);
    auto key = fullScreenWindow(driver);
    EXPECT_EQ(sdk::DovWindowManager::topWindow(), key.get());

    // Each window lies at alert level above the key window and misses one condition. They are kept
    // and pile up, so by the last round all three must be passed over together.
    const struct {
        const char* what;
        Rect frame;
        bool hidden;
        bool opaque;
    } above[] = {
        {"smaller", Rect(0, 0, 375, 300), false, true},
        {"hidden", Rect(0, 0, 375, 667), true, true},
        {"not opaque", Rect(0, 0, 375, 667), false, false},
    };
    std::vector<std::shared_ptr<host::Window>> windows;
    for (const auto& a : above) {
        auto window = std::make_shared<host::Window>(a.frame);
        window->setOpaque(a.opaque);
        window->setWindowLevel(host::kWindowLevelAlert);
        driver.kit().showWindow(window);
        window->setHidden(a.hidden);
        windows.push_back(window);
        EXPECT_EQ(sdk::DovWindowManager::topWindow(), key.get()) << a.what;
    }
    // The key window itself no longer qualifies: the frontmost full-screen window does.
    windows[0]->makeKey();
    // The small window is key now but does not cover the screen, so the search has to find the
    // full-screen one.
    EXPECT_EQ(sdk::DovWindowManager::topWindow(), key.get());
    auto front = fullScreenWindow(driver);
    // Making the front window also made it key. The small window takes that role back, so that the
    // front window is found by its position and not because it is key.
    windows[0]->makeKey();
    EXPECT_EQ(sdk::DovWindowManager::topWindow(), front.get());
    // None qualifies: the key window.
    key->setHidden(true);
    front->setHidden(true);
    // The small window is returned although it fails the size condition: as a last resort, being
    // the key window is enough.
    EXPECT_EQ(sdk::DovWindowManager::topWindow(), windows[0].get());
}

} // namespace
