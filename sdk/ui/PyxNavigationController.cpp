/*
 * Styles its bar when the view loads and prepares a page before handing it to push. The back
 * button it adds leads through a weak reference to backBtnClick, which pops one page.
 */
#include "sdk/ui/PyxNavigationController.h"

#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/NavigationBar.h"

namespace sdk {

void PyxNavigationController::viewDidLoad() {
    host::NavigationController::viewDidLoad();
    _initUI();
}

void PyxNavigationController::_initUI() {
    host::NavigationBar& bar = navigationBar();
    host::TitleTextAttributes attributes;
    attributes.color = host::Color::black();
    bar.setTitleTextAttributes(attributes);
    bar.setShadowImage(ImagePyxColor::imageWithColor(ColorXTExtention::colorWithHexString("#f0f0f0")));
    bar.setBarTintColor(host::Color::white());
}

void PyxNavigationController::pushViewController(const std::shared_ptr<host::ViewController>& page,
                                                 bool animated) {
    (void)animated;
    // The stack is read before the push, so the first page finds it empty and gets no back button.
    // A null page skips the setup and goes to push as it is.
    if (page && !viewControllers().empty()) {
        addbackBtn(*page);
        page->setHidesBottomBarWhenPushed(true);
    }
    push(page, true);
}

void PyxNavigationController::addbackBtn(host::ViewController& page) {
    auto back = std::make_shared<host::Button>(host::Rect(0, 0, 25, 25));
    back->setImage(ImagePyxColor::sdkImageNamed("Pyx_nav_back.png"));
    back->setAccessibilityIdentifier("backBtn");
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    back->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto nav = std::static_pointer_cast<PyxNavigationController>(weak.lock()))
            nav->backBtnClick();
    });
    // This replaces the page's left item; a PyxBaseVC sets its own in viewDidLoad, so whichever
    // runs last is shown.
    page.navigationItem().setLeftBarButtonItem(std::make_shared<host::BarButtonItem>(back));
}

void PyxNavigationController::backBtnClick() {
    pop(true);
}

} // namespace sdk
