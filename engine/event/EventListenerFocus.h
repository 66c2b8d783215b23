#pragma once

#include "event/EventListener.h"

namespace gx {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null on failure.
    static EventListenerFocus* create();
    ~EventListenerFocus() override;

    bool checkAvailable() override;
    EventListenerFocus* clone() override;

    // (widget losing focus, widget getting focus)
    std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;

protected:
    EventListenerFocus() = default;
    bool init();
};

} // namespace gx
