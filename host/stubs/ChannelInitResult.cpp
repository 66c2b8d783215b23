#include "host/stubs/ChannelInitResult.h"

#include "host/stubs/ChannelSdk.h"

namespace host {

std::string ChannelInitResult::notificationName() const {
    return ChannelSdk::kInitResultNotification;
}

std::map<std::string, NotificationValue> ChannelInitResult::userInfo() const {
    return {{"error", static_cast<long long>(state == 1 ? 0 : -1)}};
}

} // namespace host
