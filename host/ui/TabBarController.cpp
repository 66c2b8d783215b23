/*
 * Keeps one child's view in place under a shared tab bar and swaps it when the selection changes.
 * Taps on the bar and calls from code both go through setSelectedIndex, which updates the index
 * and the bar, then moves the views between the begin and end appearance calls. Replacing the
 * children resets the selection and takes the same path. Frames are set only in
 * layoutContainedViews; the other methods just ask for a layout.
 */
#include "host/ui/TabBarController.h"

#include "host/ui/TabBar.h"
#include "host/ui/View.h"
#include "host/ui/Window.h"

#include <algorithm>

namespace host {

TabBarController::TabBarController() : _bar(std::make_shared<TabBar>()) {
    _bar->setSelectionHandler([this](std::size_t index) { setSelectedIndex(static_cast<long>(index)); });
}

TabBarController::~TabBarController() {
    _bar->setSelectionHandler({});
    for (const auto& child : children())
        child->tabBarItem().setChangeHandler({});
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& given) {
    const std::vector<std::shared_ptr<ViewController>> controllers = given; // the caller's may change
    const bool onScreen = isVisible();
    // The appearance calls run the screens' code, which may change the tabs again: this
    // controller and the shown one are held.
    std::shared_ptr<ViewController> hold = weak_from_this().lock();
    std::shared_ptr<ViewController> shown = heldSelected();
    // Appearance calls are made only while on screen; otherwise a loaded view is just taken out.
    if (onScreen && shown) {
        shown->beginAppearanceTransition(false, false);
        shown->view().removeFromSuperview();
        shown->endAppearanceTransition();
    } else if (shown && shown->isViewLoaded()) {
        shown->view().removeFromSuperview();
    }
    while (!children().empty()) {
        // The handler captures this controller, and the item may live on after its screen has
        // left, so it is cut before the removal.
        children().back()->tabBarItem().setChangeHandler({});
        children().back()->removeFromParent();
    }
    for (const auto& c : controllers)
        addChild(c);
    // Without this reset, selecting 0 below would return early if tab 0 was selected before, and
    // the new first page would not be inserted.
    _selected = -1;
    refreshItems();
    setSelectedIndex(controllers.empty() ? -1 : 0);
}

std::shared_ptr<ViewController> TabBarController::heldSelected() const {
    ViewController* selected = selectedViewController();
    return selected ? selected->weak_from_this().lock() : nullptr;
}

ViewController* TabBarController::selectedViewController() const {
    if (_selected < 0 || _selected >= static_cast<long>(children().size()))
        return nullptr;
    return children()[static_cast<std::size_t>(_selected)].get();
}

void TabBarController::refreshItems() {
    std::vector<TabBarItem*> items;
    for (const auto& c : children()) {
        items.push_back(&c->tabBarItem());
        c->tabBarItem().setChangeHandler([this] { _bar->setNeedsDisplay(); });
    }
    _bar->setItems(items);
}

// An index of -1 selects nothing and only takes the old page away. Out of range or unchanged
// indexes are ignored, so a tap on the current tab does nothing.
void TabBarController::setSelectedIndex(long index) {
    if (index < -1 || index >= static_cast<long>(children().size()) || index == _selected)
        return;
    // The appearance calls run the screens' code, which may change the tabs again: this
    // controller and both screens are held.
    std::shared_ptr<ViewController> hold = weak_from_this().lock();
    std::shared_ptr<ViewController> old = heldSelected();
    const bool onScreen = isVisible();
    // The index and the bar change before any appearance call, so code run by those calls already
    // reads the new selection. The old screen had to be looked up before this line.
    _selected = index;
    _bar->setSelectedIndex(index);
    std::shared_ptr<ViewController> now = heldSelected();
    if (onScreen) {
        if (old)
            old->beginAppearanceTransition(false, false);
        if (now)
            now->beginAppearanceTransition(true, false);
    }
    if (old && old->isViewLoaded())
        old->view().removeFromSuperview();
    // While this controller's view is not loaded the page is not inserted here; loadView does it
    // later from the stored index.
    if (now && isViewLoaded()) {
        view().insertSubviewBelow(now->viewPointer(), _bar.get());
        view().setNeedsLayout();
        view().layoutIfNeeded();
    }
    if (onScreen) {
        if (old)
            old->endAppearanceTransition();
        if (now)
            now->endAppearanceTransition();
    }
}

void TabBarController::setTabBarHidden(bool hidden) {
    _barHidden = hidden;
    if (isViewLoaded())
        view().setNeedsLayout();
}

double TabBarController::barHeight() const {
    Window* window = const_cast<TabBarController*>(this)->view().window();
    return TabBar::kHeight + (window ? window->safeAreaBottomInset() : 0.0);
}

void TabBarController::loadView() {
    ViewController::loadView();
    view().addSubview(_bar);
    if (ViewController* now = selectedViewController())
        view().insertSubviewBelow(now->viewPointer(), _bar.get());
}

void TabBarController::layoutContainedViews() {
    const Rect b = view().bounds();
    // With bounds 800 high and a bottom inset of 34, h is 83: the bar starts at 717 and the page
    // is 717 high, or 800 when the bar is hidden or the page extends under it. The lower limit of
    // 0 covers a view shorter than the bar.
    const double h = barHeight();
    _bar->setFrame(Rect(0, b.height - h, b.width, h));
    _bar->setHidden(_barHidden);
    if (ViewController* now = selectedViewController()) {
        const bool full = _barHidden || now->extendsUnderBars();
        now->view().setFrame(Rect(0, 0, b.width, std::max(0.0, full ? b.height : b.height - h)));
    }
}

std::vector<ViewController*> TabBarController::appearingChildren() const {
    if (ViewController* now = selectedViewController())
        return {now};
    return {};
}

} // namespace host
