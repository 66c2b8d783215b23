#pragma once

#include "event/EventListener.h"

namespace gx {

class EventCustom;

// Listens for custom events of one name.
class EventListenerCustom : public EventListener {
public:
    // Autoreleased; null on failure.
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom() = default;
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

    // Set once, by init.
    std::function<void(EventCustom*)> _onCustomEvent;
};

} // namespace gx
