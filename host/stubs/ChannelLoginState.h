#pragma once

#include <map>
#include <string>

#include "host/app/NotificationCenter.h"

namespace host {

// The aggregator's record of a login state: 1 logged in (the game hears login with "error" 0
// and "user_token" = the session id), 2 logged out (logout with "error" 0).
class ChannelLoginState {
public:
    std::string userId;
    std::string userNick;
    std::string sessionId;
    int state = 0;

    // Empty for a state that is neither.
    std::string notificationName() const;
    std::map<std::string, NotificationValue> userInfo() const;
};

} // namespace host
