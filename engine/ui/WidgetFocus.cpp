#include "ui/Widget.h"

#include "2d/CalloutHold.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventFocus.h"
#include "ui/FocusNavigationController.h"
#include "ui/FocusSearch.h"
#include "ui/Layout.h"

namespace gx {
namespace ui {

Widget* Widget::_focusedWidget = nullptr;
std::unique_ptr<Widget::FocusNavigationController> Widget::_focusNavigationController;

void Widget::setFocused(bool focused) {
    _focused = focused;
    if (!focused)
        return;
    _focusedWidget = this;
    if (_focusNavigationController)
        _focusNavigationController->setFirstFocusedWidget(this);
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus)
        widgetLostFocus->setFocused(false);
    if (widgetGetFocus)
        widgetGetFocus->setFocused(true);
}

void Widget::requestFocus() {
    if (this == _focusedWidget)
        return;
    dispatchFocusEvent(_focusedWidget, this);
}

void Widget::dispatchFocusEvent(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus && !widgetLostFocus->isFocused())
        widgetLostFocus = _focusedWidget;
    if (widgetGetFocus == widgetLostFocus)
        return;
    // Owner code runs in the callables and the listeners: both widgets stay alive meanwhile, and
    // one a listener took away lives to the frame's end, as the search that asked hands it on.
    const CalloutHold holdLost(widgetLostFocus);
    const CalloutHold holdGained(widgetGetFocus);
    if (widgetGetFocus) {
        if (auto callback = widgetGetFocus->focusChangedCallback)
            callback(widgetLostFocus, widgetGetFocus);
    }
    if (widgetLostFocus) {
        if (auto callback = widgetLostFocus->focusChangedCallback)
            callback(widgetLostFocus, widgetGetFocus);
    }
    if (!Director::exists())
        return;
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        EventFocus event(widgetLostFocus, widgetGetFocus);
        dispatcher->dispatchEvent(&event);
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    FocusSearch search;
    // The callback may be a script's: this widget lives to the frame's end when it drops it.
    const CalloutHold keep(this);
    // Called through a copy: the callback may replace itself.
    if (const auto callback = nextFocusCallback; callback && callback(direction)) {
        Widget* next = callback(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    return continueFocusSearch(direction, current);
}

Widget* Widget::continueFocusSearch(FocusDirection direction, Widget* current) {
    auto* currentLayout = dynamic_cast<Layout*>(current);
    if (!isFocused() && !currentLayout)
        return current;
    if (auto* parent = dynamic_cast<Layout*>(getParent()))
        return parent->findNextFocusedWidget(direction, current);
    return currentLayout ? currentLayout->findNextFocusedWidget(direction, current) : current;
}

void Widget::enableDpadNavigation(bool enabled) {
    if (enabled) {
        if (!_focusNavigationController)
            _focusNavigationController.reset(new FocusNavigationController(_focusedWidget));
        _focusNavigationController->enableFocusNavigation(true);
        return;
    }
    _focusNavigationController.reset();
    _focusedWidget = nullptr;
}

void Widget::forgetFocus() {
    if (_focusedWidget == this) {
        _focusNavigationController.reset();
        _focusedWidget = nullptr;
        return;
    }
    // The controller may start from a widget that never took focus (a layout).
    if (_focusNavigationController && _focusNavigationController->getFirstFocusedWidget() == this)
        _focusNavigationController->setFirstFocusedWidget(nullptr);
}

} // namespace ui
} // namespace gx
