#pragma once

#include <string>

#include "host/storage/PropertyListValue.h"

namespace host {

class ChannelLoginState;
class ChannelSdk;
class NotificationCenter;

// The channel aggregation SDK's shared cooperation object: what it knows of the channel,
// the player and the order under way. A plug-in reads and writes its fields and reports
// logins and logouts through loginStateChange. The stand-in owns it.
class ChannelCooperation {
public:
    // The game's order as the plug-in sees it.
    struct Product {
        std::string orderId; // the game's
        std::string productName;
        std::string productDesc;
        float amount = 0.0f;
    };

    struct Role {
        std::string roleId;
        std::string roleName;
        std::string roleLevel;
        std::string serverId;
        std::string serverName;
    };

    explicit ChannelCooperation(ChannelSdk& sdk) : _sdk(sdk) {}

    // The default stand-in's.
    static ChannelCooperation& shared();

    // Takes the record's user fields, sets the login flag for state 1 and clears it for
    // state 2, and tells the game.
    void loginStateChange(const ChannelLoginState& record);
    // Where the plug-in's result records are posted.
    NotificationCenter& notificationCenter();

    PropertyListValue::Dictionary channelConfig;
    bool isLogined = false;
    std::string userId;
    std::string userNick;
    std::string sessionId;
    PropertyListValue::Dictionary userDict;
    PropertyListValue::Dictionary payDict;
    std::string orderId;
    Product product;
    Role role;

private:
    ChannelSdk& _sdk;
};

} // namespace host
