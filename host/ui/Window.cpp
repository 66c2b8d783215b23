#include "host/ui/Window.h"

#include "host/device/Screen.h"

#include "host/ui/ChangeCounter.h"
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

double Window::safeAreaBottomInset() const {
    return Screen::main().bottomSafeAreaInset();
}

} // namespace host
