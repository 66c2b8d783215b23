/*
 * Builds the common frame of a page: a root view sized to the screen, a left item placed when the
 * view loads, and a title label made at each appearance. The label exists only from viewWillAppear
 * on, so a title text is set after that call. A title with an icon goes into a tagged container
 * instead, and popAction later finds it in the navigation bar by that tag. A tap on the back
 * button reaches popAction through a weak reference, and the bar is cleared before the page
 * leaves.
 */
#include "sdk/ui/PyxBaseVC.h"

#include "sdk/ui/ImagePyxColor.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/NavigationController.h"
#include "host/ui/TextEditor.h"
#include "host/ui/ViewKit.h"

namespace sdk {

namespace {

// The page's view: a touch on it ends editing and goes no further.
class PageView : public host::View {
public:
    using host::View::View;
    void touchesBegan(const std::vector<host::Touch>&) override { host::TextEditor::endEditing(*this); }
};

} // namespace

void PyxBaseVC::loadView() {
    const host::ViewKit* kit = host::ViewKit::current();
    // With no view kit to ask, 960 x 640 gives the page a usable frame.
    const host::Size screen = kit ? kit->screenSize() : host::Size{960, 640};
    auto view = std::make_shared<PageView>(host::Rect(0, 0, screen.width, screen.height));
    view->setBackgroundColor(host::Color::white());
    setView(view);
}

void PyxBaseVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    createLeftItem();
}

void PyxBaseVC::viewWillAppear(bool animated) {
    host::ViewController::viewWillAppear(animated);
    // Each appearance makes a fresh, empty label; text given to the previous one does not carry
    // over, and the new label reaches the bar only through setTitle.
    auto label = std::make_shared<host::Label>(host::Rect(0, 0, 95, 30));
    label->setTextAlignment(host::TextAlign::Center);
    label->setFont(host::Font::boldSystem(20));
    label->setTextColor(host::Color::black());
    _titlelable = label;
}

void PyxBaseVC::setTitle(const std::string& title) {
    if (_titlelable)
        _titlelable->setText(title);
    navigationItem().setTitleView(_titlelable);
}

void PyxBaseVC::hiddenNavBar(bool hidden) {
    if (host::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(hidden, false);
}

void PyxBaseVC::SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<host::Image> image) {
    auto container = std::make_shared<host::View>(host::Rect(0, 0, 120, 30));
    container->setTag(kTitleViewTag);
    if (host::NavigationController* nav = navigationController()) {
        const host::Rect bar = nav->navigationBar().frame();
        // The centre is in the bar's own coordinates, so its origin is left out: a 320 x 44 bar
        // gives {160, 22}.
        container->setCenter({bar.width / 2, bar.height / 2});
    }
    // The label fills the container from 25 to 120, which leaves a gap of 5 after the 20 wide
    // icon.
    auto label = std::make_shared<host::Label>(host::Rect(25, 0, 95, 30));
    label->setText(title);
    label->setFont(host::Font::boldSystem(20));
    label->setTextAlignment(host::TextAlign::Center);
    label->setTextColor(host::Color::black());
    container->addSubview(label);
    auto icon = std::make_shared<host::ImageView>(host::Rect(0, 0, 20, 20));
    icon->setImage(std::move(image));
    // Only y changes: the label's centre is at 15, so the icon spans 5 to 25.
    icon->setCenter({icon->center().x, label->center().y});
    container->addSubview(icon);
    navigationItem().setTitleView(container);
}

void PyxBaseVC::createLeftItem() {
    auto container = std::make_shared<host::View>(host::Rect(15, 0, 70, 30));
    container->setBackgroundColor(host::Color::clear());
    auto back = std::make_shared<host::Button>(host::Rect(0, 2, 30, 25));
    back->setImage(ImagePyxColor::sdkImageNamed("Pyx_nav_back"));
    back->setAccessibilityIdentifier("backBtn");
    // The page's navigation item holds the button and so this block; a strong reference to the
    // page would close a cycle. Once locked, the page stays alive until popAction returns.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    back->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxBaseVC>(weak.lock()))
            page->popAction();
    });
    container->addSubview(back);
    navigationItem().setLeftBarButtonItem(std::make_shared<host::BarButtonItem>(container));
}

void PyxBaseVC::hiddenLeftBtn() {
    // An empty view stands in as the item, so the left slot stays taken instead of being unset.
    navigationItem().setLeftBarButtonItem(
        std::make_shared<host::BarButtonItem>(std::make_shared<host::View>()));
}

void PyxBaseVC::popAction() {
    // Comes before the check for a navigation controller, so the button goes even when there is
    // nothing to pop.
    hiddenLeftBtn();
    host::NavigationController* nav = navigationController();
    if (!nav)
        return;
    if (host::View* titleView = nav->navigationBar().viewWithTag(kTitleViewTag))
        titleView->removeFromSuperview();
    // One page on the stack means there is none beneath to return to, so the whole controller is
    // dismissed.
    if (nav->viewControllers().size() == 1)
        nav->dismiss(true);
    else
        nav->pop(true);
}

bool PyxBaseVC::shouldChangeText(host::TextEditor& editor, host::TextRange range,
                                 const std::string& replacement) {
    (void)range;
    // The replacement is compared as a whole: a pasted "a\nb" does not match and is taken with its
    // line break.
    if (replacement == "\n") {
        editor.resignFirstResponder();
        return false;
    }
    return true;
}

bool PyxBaseVC::shouldBeginEditing(host::TextEditor& editor) {
    (void)editor;
    return true;
}

} // namespace sdk
