#pragma once

#include <string>

#include "event/Event.h"

namespace gx {

// A named event with an untyped payload owned by the sender. The name is the listener
// id under which it is delivered.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace gx
