#pragma once

#include "host/ui/NavigationController.h"

namespace sdk {

// The pay centre's navigation controller: white bar, black bar-button titles, orientation
// answers from the page on top, and on request a back swipe from anywhere on the page.
class PyxBaseNav : public host::NavigationController {
public:
    using host::NavigationController::NavigationController;

    // Turns the full-screen back swipe on, once per process: the first controller that
    // asks is the one that gets it.
    void overrideGesture();
    // Whether the back swipe may start: never on a one-page stack or during a transition.
    bool gestureRecognizerShouldBegin() const;

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    host::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    const char* className() const override { return "PyxBaseNav"; }

protected:
    void viewDidLoad() override;

private:
    void initView();
};

} // namespace sdk
