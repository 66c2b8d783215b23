/*
 * Styles the navigation bar when the view loads and hands the orientation questions to the page on
 * top of the stack. The title colour set in initView goes through the shared appearance object, so
 * it reaches beyond this controller.
 */
#include "sdk/ui/PyxBaseNav.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/NavigationBar.h"

namespace sdk {

void PyxBaseNav::viewDidLoad() {
    host::NavigationController::viewDidLoad();
    initView();
}

void PyxBaseNav::initView() {
    host::TitleTextAttributes attributes;
    attributes.color = host::Color::black();
    // Every bar button item of the application from now on.
    host::BarButtonItem::appearance().setTitleTextAttributes(attributes, 0);
    navigationBar().setBarTintColor(host::Color::white());
}

void PyxBaseNav::overrideGesture() {
    // Shared by all instances and not reset, so after the first call no other controller can turn
    // the swipe on.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    enableFullScreenBackSwipe();
}

bool PyxBaseNav::gestureRecognizerShouldBegin() const {
    // The root page has nothing beneath it to go back to.
    if (viewControllers().size() == 1)
        return false;
    return !isTransitioning();
}

bool PyxBaseNav::shouldAutorotate() const {
    // The base class answers only while the stack has no top page; the two methods below follow
    // the same rule.
    host::ViewController* top = topViewController();
    return top ? top->shouldAutorotate() : host::NavigationController::shouldAutorotate();
}

unsigned PyxBaseNav::supportedInterfaceOrientations() const {
    host::ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations()
               : host::NavigationController::supportedInterfaceOrientations();
}

host::InterfaceOrientation PyxBaseNav::preferredInterfaceOrientationForPresentation() const {
    host::ViewController* top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation()
               : host::NavigationController::preferredInterfaceOrientationForPresentation();
}

} // namespace sdk
