#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sdk {

// The one order the pay centre works on, kept for the whole process: set when the game
// opens the pay centre, its amounts recomputed as the player picks a discount or coupon.
class PendingOrder {
public:
    using Text = std::optional<std::string>;
    // (status or message, order amount).
    using Success = std::function<void(const std::string& message, const std::string& money)>;
    // (message, code, order amount).
    using Failure =
        std::function<void(const std::string& message, const std::string& code, const std::string& money)>;

    static PendingOrder& shared();

    Text roleId;
    Text serverId;
    // As the game gave it; never changed afterwards.
    Text money;
    // After the coupon, times the discount.
    Text realMoney;
    // After the coupon, without the discount.
    Text couponMoney;
    Text cpExtend;
    Text productName;
    Text productDesc;
    Success success;
    Failure failure;
    // The chosen coupon's id; absent without one.
    Text cid;
};

} // namespace sdk
