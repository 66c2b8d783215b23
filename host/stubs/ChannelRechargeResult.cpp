#include "host/stubs/ChannelRechargeResult.h"

#include "host/stubs/ChannelSdk.h"

namespace host {

std::string ChannelRechargeResult::notificationName() const {
    return ChannelSdk::kPayResultNotification;
}

std::map<std::string, NotificationValue> ChannelRechargeResult::userInfo() const {
    // Only paid is success: any other state is a failure, never a silent nothing.
    return {{"error", static_cast<long long>(state == 1 ? 0 : -400)},
            {"orderId", orderId},
            {"cpOrderId", cpOrderId}};
}

} // namespace host
