#pragma once

#include <map>
#include <string>

#include "host/app/NotificationCenter.h"

namespace host {

// The aggregator's record of a payment: state 1 paid (pay-result with "error" 0), 3 failed
// ("error" -400); both carry the aggregator's "orderId" and the game's "cpOrderId".
class ChannelRechargeResult {
public:
    std::string orderId;
    std::string cpOrderId;
    int state = 0;

    std::string notificationName() const;
    std::map<std::string, NotificationValue> userInfo() const;
};

} // namespace host
