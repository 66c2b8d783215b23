#pragma once

#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "event/EventKeyboard.h"
#include "ui/Widget.h"

namespace gx {

class Event;
class EventListenerKeyboard;

namespace ui {

// Moves the process-wide focus on releases of the direction-pad keys through a keyboard
// listener of fixed priority on the Director's event dispatcher.
class Widget::FocusNavigationController {
public:
    static constexpr int kListenerPriority = 1;

    explicit FocusNavigationController(Widget* firstFocusedWidget);
    ~FocusNavigationController();
    FocusNavigationController(const FocusNavigationController&) = delete;
    FocusNavigationController& operator=(const FocusNavigationController&) = delete;

    // Nothing when unchanged; on adds the keyboard listener, off removes it.
    void enableFocusNavigation(bool enabled);
    bool isNavigationEnabled() const { return _navigationEnabled; }
    // The widget from which the next key moves; not retained: null once it is gone.
    void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget.reset(widget); }
    Widget* getFirstFocusedWidget() const { return _firstFocusedWidget.get(); }

private:
    void addKeyboardEventListener();
    void removeKeyboardEventListener();
    void handleKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    // Also held here, so that removing it stays safe after its dispatcher is gone.
    RefPtr<EventListenerKeyboard> _keyboardListener;
    TrackedRef<Widget> _firstFocusedWidget;
    bool _navigationEnabled = false;
};

} // namespace ui
} // namespace gx
