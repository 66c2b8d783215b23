#pragma once

#include <string>

#include "event/EventListenerCustom.h"

namespace gx {

// A custom event listener whose events go to the script function attached to it under
// handler type 37.
class LuaEventListenerCustom : public EventListenerCustom {
public:
    // For the events of that name; autoreleased, null when it cannot be made.
    static LuaEventListenerCustom* create(const std::string& eventName);
    // A new listener for the same name calling the same script function under its own id.
    LuaEventListenerCustom* clone() override;

protected:
    LuaEventListenerCustom() = default;
};

} // namespace gx
