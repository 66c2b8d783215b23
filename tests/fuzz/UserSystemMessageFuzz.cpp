// The user system's readers of the scripts' purchase and extra-API messages over any text:
// a message parses only as a JSON object, and every field reader answers for any value.

#include "game/services/UserSystemMessage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<UserSystemMessage> message = UserSystemMessage::parse(text);
    if (!message)
        return 0;
    const host::ChannelSdk::RoleInfo reported = message->reportedRole();
    const host::ChannelSdk::RoleInfo role = message->purchaseRole();
    const host::ChannelSdk::PayOrder order = message->payOrder();
    if (reported.fightPower != "0" || role.balance != "0" || role.partyName != "noparty" ||
        !order.extraParams.empty())
        std::abort();
    if (message->text("event").size() > size || message->text("roleLevel").size() > size + 32)
        std::abort();
    (void)message->integer("error");
    (void)message->number("payMoney");
    return 0;
}
