/*
 * Turns the JSON text of a script message into the role info and pay order of the channel SDK. The
 * text is parsed once into a document that the message owns; each getter then looks its key up
 * there and converts the value on the spot. The role and order builders rest on these getters, so
 * a missing or ill-typed field leaves an empty text or 0 without failing the whole message. Only
 * parsing can refuse a message.
 */
#include "game/services/UserSystemMessage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <rapidjson/document.h>

struct UserSystemMessage::Document {
    rapidjson::Document json;
};

namespace {

// A repeated key gives its first match. The pointer leads into the document and lasts no longer
// than it.
const rapidjson::Value* field(const rapidjson::Document& json, const char* key) {
    const auto member = json.FindMember(key);
    return member == json.MemberEnd() ? nullptr : &member->value;
}

std::string numberText(const rapidjson::Value& value) {
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    // Reached only above 9223372036854775807, where the signed read does not fit.
    if (value.IsUint64())
        return std::to_string(value.GetUint64());
    const double real = value.GetDouble();
    // Whole reals lose their decimals, so 12.0 gives "12"; below 1e15 the cast is exact. 0.1 falls
    // through to the 17 digits and gives "0.10000000000000001".
    if (std::isfinite(real) && real == std::floor(real) && std::fabs(real) < 1e15)
        return std::to_string(static_cast<long long>(real));
    char text[32];
    std::snprintf(text, sizeof(text), "%.17g", real);
    return text;
}

} // namespace

UserSystemMessage::UserSystemMessage() : _document(new Document()) {}
// Defaulted here because unique_ptr needs the complete Document to delete it. A moved-from message
// holds no document and must not be read.
UserSystemMessage::~UserSystemMessage() = default;
UserSystemMessage::UserSystemMessage(UserSystemMessage&&) noexcept = default;
UserSystemMessage& UserSystemMessage::operator=(UserSystemMessage&&) noexcept = default;

std::unique_ptr<UserSystemMessage> UserSystemMessage::parse(const std::string& text) {
    // The constructor is private, out of std::make_unique's reach.
    std::unique_ptr<UserSystemMessage> message(new UserSystemMessage());
    // Iterative: a deeply nested text must not exhaust the stack.
    message->_document->json.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (message->_document->json.HasParseError() || !message->_document->json.IsObject())
        return nullptr;
    return message;
}

std::string UserSystemMessage::text(const char* key) const {
    const rapidjson::Value* value = field(_document->json, key);
    if (value == nullptr)
        return std::string();
    if (value->IsString())
        return std::string(value->GetString(), value->GetStringLength());
    if (value->IsNumber())
        return numberText(*value);
    return std::string();
}

long long UserSystemMessage::integer(const char* key) const {
    const rapidjson::Value* value = field(_document->json, key);
    if (value == nullptr)
        return 0;
    // Exact over the whole signed range, while a double would round large ids beyond 2^53.
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsNumber()) {
        const double real = value->GetDouble();
        // Out of range reads as the nearest end, as the platform's integer reads do.
        if (std::isnan(real))
            return 0;
        // Both bounds lie just inside the range of long long, so the cast below cannot overflow;
        // it cuts the fraction, 2.9 to 2.
        if (real >= 9.2e18)
            return 9223372036854775807LL;
        if (real <= -9.2e18)
            return -9223372036854775807LL - 1;
        return static_cast<long long>(real);
    }
    // "12abc" gives 12 and "abc" gives 0.
    if (value->IsString())
        return std::strtoll(value->GetString(), nullptr, 10);
    return 0;
}

double UserSystemMessage::number(const char* key) const {
    const rapidjson::Value* value = field(_document->json, key);
    if (value == nullptr)
        return 0.0;
    if (value->IsNumber())
        return value->GetDouble();
    if (value->IsString()) {
        const double real = std::strtod(value->GetString(), nullptr);
        // The texts "inf", "nan" and an overflowing "1e999" all read as 0.
        return std::isfinite(real) ? real : 0.0;
    }
    return 0.0;
}

host::ChannelSdk::RoleInfo UserSystemMessage::reportedRole() const {
    host::ChannelSdk::RoleInfo role;
    role.serverName = text("serverName");
    role.roleName = text("roleName");
    role.serverId = text("uServerId");
    role.roleId = text("roleId");
    role.balance = text("remainGold");
    role.vipLevel = text("vipLevel");
    role.roleLevel = text("roleLevel");
    role.partyName = text("guildName");
    role.createTime = text("roleCreateTime");
    role.fightPower = "0";
    return role;
}

// The creation time and fight power are not filled here and keep RoleInfo's own defaults.
host::ChannelSdk::RoleInfo UserSystemMessage::purchaseRole() const {
    host::ChannelSdk::RoleInfo role;
    role.serverName = text("serverName");
    role.roleName = text("roleName");
    role.serverId = text("uServerId");
    role.roleId = text("roleId");
    role.vipLevel = text("vipLevel");
    role.roleLevel = text("roleLevel");
    role.balance = "0";
    role.partyName = "noparty";
    return role;
}

host::ChannelSdk::PayOrder UserSystemMessage::payOrder() const {
    host::ChannelSdk::PayOrder order;
    order.goodsId = text("productId");
    order.productName = text("productName");
    order.cpOrderId = text("orderId");
    // A count of "2.5" becomes 2, whereas the amount keeps its fraction.
    order.count = integer("productCount");
    order.amount = number("payMoney");
    order.callbackUrl = text("notifyURLDrovik");
    return order;
}
