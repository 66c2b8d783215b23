/*
 * Shows a titled white page and decides what going back means. A tab root has no page below it to
 * return to, so it gets its own back button, and goBack closes the user centre; elsewhere goBack
 * pops the navigation stack.
 */
#include "sdk/usercenter/PyxSuPlaceholderVC.h"

#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationController.h"
#include "host/ui/View.h"

namespace sdk {

PyxSuPlaceholderVC::PyxSuPlaceholderVC(std::string pageTitle, bool isTabRoot)
    : _pageTitle(std::move(pageTitle)), _isTabRoot(isTabRoot) {}

void PyxSuPlaceholderVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    view().setBackgroundColor(host::Color::white());
    UserCenterLayouts::setPageTitle(*this, _pageTitle);
    // Pages that are not a tab root get no button from here.
    if (!_isTabRoot)
        return;
    auto back = std::make_shared<host::Button>(host::Rect(0, 0, 25, 25));
    back->setImage(ImagePyxColor::sdkImageNamed("Pyx_nav_back.png"));
    back->setAccessibilityIdentifier("backBtn");
    // Weak, since the page holds the button through its navigation item.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    back->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxSuPlaceholderVC>(weak.lock()))
            page->goBack();
    });
    navigationItem().setLeftBarButtonItem(std::make_shared<host::BarButtonItem>(back));
}

void PyxSuPlaceholderVC::goBack() {
    if (_isTabRoot) {
        UserCenterLayouts::closeUserCentre(*this);
        return;
    }
    // Without a navigation controller there is nothing to pop and the call does nothing.
    if (host::NavigationController* nav = navigationController())
        nav->pop(true);
}

} // namespace sdk
