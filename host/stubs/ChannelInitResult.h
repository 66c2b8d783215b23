#pragma once

#include <map>
#include <string>

#include "host/app/NotificationCenter.h"

namespace host {

// The aggregator's record of a plug-in's initialisation: state 1 is initialised, which the
// game hears as init with "error" 0; any other state as init with "error" -1.
class ChannelInitResult {
public:
    int state = 0;

    std::string notificationName() const;
    std::map<std::string, NotificationValue> userInfo() const;
};

} // namespace host
