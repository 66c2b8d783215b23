#include "host/stubs/ChannelLoginState.h"

#include "host/stubs/ChannelSdk.h"

namespace host {

std::string ChannelLoginState::notificationName() const {
    if (state == 1)
        return ChannelSdk::kLoginResultNotification;
    if (state == 2)
        return ChannelSdk::kLogoutResultNotification;
    return std::string();
}

std::map<std::string, NotificationValue> ChannelLoginState::userInfo() const {
    std::map<std::string, NotificationValue> info{{"error", 0LL}};
    if (state == 1) {
        info["user_token"] = sessionId;
        info["user_id"] = userId;
    }
    return info;
}

} // namespace host
