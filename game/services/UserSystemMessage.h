#pragma once

#include <memory>
#include <string>

#include "host/stubs/ChannelSdk.h"

// A message of the scripts to the user system: a JSON object whose fields fill the channel
// SDK's role info and pay order. The scripts take it from the server, so every field is
// read leniently: text fields take text or a number's decimal text, number fields take a
// number or the leading number of a text, and anything else reads as empty text or 0.
class UserSystemMessage {
public:
    ~UserSystemMessage();
    UserSystemMessage(UserSystemMessage&&) noexcept;
    UserSystemMessage& operator=(UserSystemMessage&&) noexcept;

    // Null when the text is not valid JSON or its value is not an object.
    static std::unique_ptr<UserSystemMessage> parse(const std::string& text);

    std::string text(const char* key) const;
    long long integer(const char* key) const;
    double number(const char* key) const;

    // A role report: "serverName", "roleName", "uServerId", "roleId", "remainGold",
    // "vipLevel", "roleLevel", "guildName", "roleCreateTime"; the fight power is "0".
    host::ChannelSdk::RoleInfo reportedRole() const;
    // The role of a purchase: the balance "0" and the party "noparty".
    host::ChannelSdk::RoleInfo purchaseRole() const;
    // "productId", "productName", "orderId", "productCount", "payMoney", "notifyURLDrovik";
    // no extra parameters.
    host::ChannelSdk::PayOrder payOrder() const;

private:
    struct Document;
    UserSystemMessage();

    std::unique_ptr<Document> _document;
};
