#include "ui/FocusNavigationController.h"

#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerKeyboard.h"

namespace gx {
namespace ui {

namespace {

constexpr int kFirstDirectionKey = static_cast<int>(EventKeyboard::KeyCode::KEY_DPAD_LEFT);
constexpr int kLastDirectionKey = static_cast<int>(EventKeyboard::KeyCode::KEY_DPAD_DOWN);
static_assert(kFirstDirectionKey == 159 && kLastDirectionKey == 162, "the scripts know these codes");

EventDispatcher* directorDispatcher() {
    return Director::exists() ? Director::getInstance()->getEventDispatcher() : nullptr;
}

} // namespace

Widget::FocusNavigationController::FocusNavigationController(Widget* firstFocusedWidget)
    : _firstFocusedWidget(firstFocusedWidget) {}

Widget::FocusNavigationController::~FocusNavigationController() {
    removeKeyboardEventListener();
}

void Widget::FocusNavigationController::enableFocusNavigation(bool enabled) {
    if (_navigationEnabled == enabled)
        return;
    _navigationEnabled = enabled;
    if (enabled)
        addKeyboardEventListener();
    else
        removeKeyboardEventListener();
}

void Widget::FocusNavigationController::addKeyboardEventListener() {
    if (_keyboardListener)
        return;
    EventDispatcher* dispatcher = directorDispatcher();
    if (!dispatcher)
        return;
    _keyboardListener.reset(EventListenerKeyboard::create());
    if (!_keyboardListener)
        return;
    // Reaches the controller through the static: the listener may outlive a controller
    // destroyed while a key is being handled.
    _keyboardListener->onKeyReleased = [](EventKeyboard::KeyCode keyCode, Event* event) {
        if (Widget::_focusNavigationController)
            Widget::_focusNavigationController->handleKeyReleased(keyCode, event);
    };
    dispatcher->addEventListenerWithFixedPriority(_keyboardListener.get(), kListenerPriority);
}

void Widget::FocusNavigationController::removeKeyboardEventListener() {
    if (!_keyboardListener)
        return;
    if (EventDispatcher* dispatcher = directorDispatcher())
        dispatcher->removeEventListener(_keyboardListener.get());
    _keyboardListener.reset();
}

void Widget::FocusNavigationController::handleKeyReleased(EventKeyboard::KeyCode keyCode, Event*) {
    const int code = static_cast<int>(keyCode);
    RefPtr<Widget> from(_firstFocusedWidget.get());
    if (!_navigationEnabled || !from || code < kFirstDirectionKey || code > kLastDirectionKey)
        return;
    const auto direction = static_cast<FocusDirection>(code - kFirstDirectionKey);
    const FocusNavigationController* self = this;
    // Each widget the search hands on lives at least to the frame's end, though a listener may
    // have taken it away: the tracked pointer forgets it when it goes.
    Widget* next = from->findNextFocusedWidget(direction, from.get());
    // Owner code ran during the search and may have switched navigation off.
    if (Widget::_focusNavigationController.get() == self)
        _firstFocusedWidget.reset(next);
}

} // namespace ui
} // namespace gx
