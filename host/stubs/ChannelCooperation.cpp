#include "host/stubs/ChannelCooperation.h"

#include "host/app/NotificationCenter.h"
#include "host/stubs/ChannelLoginState.h"
#include "host/stubs/ChannelSdk.h"

namespace host {

ChannelCooperation& ChannelCooperation::shared() {
    return ChannelSdk::defaultInstance().cooperation();
}

NotificationCenter& ChannelCooperation::notificationCenter() {
    return _sdk.notificationCenter();
}

void ChannelCooperation::loginStateChange(const ChannelLoginState& record) {
    if (record.state == 1) {
        userId = record.userId;
        userNick = record.userNick;
        sessionId = record.sessionId;
        isLogined = true;
    } else if (record.state == 2) {
        userId.clear();
        userNick.clear();
        sessionId.clear();
        isLogined = false;
    } else {
        return;
    }
    notificationCenter().post(Notification{record.notificationName(), {}, record.userInfo()});
}

} // namespace host
