/*
 * Ties a window to the kit that shows it and swaps the controller whose view fills it. Showing and
 * re-sorting hand the kit a shared pointer to this window, so a shared_ptr must own the window
 * before its level changes while shown or before it is made visible.
 */
#include "host/ui/Window.h"

#include "host/device/Screen.h"

#include "host/ui/ChangeCounter.h"
#include "host/ui/ViewController.h"
#include "host/ui/ViewKit.h"

namespace host {

void Window::setWindowLevel(double level) {
    _level = level;
    if (_kit && !isHidden())
        _kit->showWindow(std::static_pointer_cast<Window>(shared_from_this())); // re-sorts
    ChangeCounter::note();
}

bool Window::isKeyWindow() const {
    return _kit && _kit->keyWindow() == this;
}

void Window::makeKeyAndVisible() {
    // A window that no kit holds yet goes to the current kit; with neither, it stays as it was.
    ViewKit* kit = _kit ? _kit : ViewKit::current();
    if (!kit)
        return;
    setHidden(false);
    kit->showWindow(std::static_pointer_cast<Window>(shared_from_this()));
    kit->makeKey(this);
}

void Window::makeKey() {
    if (_kit)
        _kit->makeKey(this);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == _root)
        return;
    // The new root is in place before the old one's transition runs, so rootViewController()
    // answers the new one meanwhile.
    std::shared_ptr<ViewController> old = std::move(_root);
    _root = std::move(controller);
    if (old) {
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view().removeFromSuperview();
        old->endAppearanceTransition();
    }
    if (!_root)
        return;
    View& shown = _root->view();
    shown.setFrame(bounds());
    _root->beginAppearanceTransition(true, false);
    addSubview(_root->viewPointer());
    shown.layoutIfNeeded();
    _root->endAppearanceTransition();
}

double Window::safeAreaBottomInset() const {
    return Screen::main().bottomSafeAreaInset();
}

double Window::statusBarHeight() {
    return Screen::main().bottomSafeAreaInset() > 0 ? 44.0 : 20.0;
}

} // namespace host
