#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Window;

// Stand-in for the payment provider's SDK, a closed library on the phone that switches to
// the provider's app and comes back through the game's return scheme.
//
// The pay-order call records the order and, when a view kit is up, shows a sheet of its
// own over the game with three outcomes; a test chooses one by calling finish. A paid order
// is first reported to the merchant's notify address that the order names ("notify_url",
// "out_trade_no"), as the provider's server does; then the outcome comes back as the return
// URL "<scheme>://safepay?resultStatus=..&memo=.." through the application's open-URL call,
// and processOrderWithPaymentResult turns that URL into the result dictionary. The notice runs
// on the host's transfer threads, so a slow merchant never holds the game's frames: the return
// URL follows through the main queue once the notice ended (answered, failed or cancelled by
// the program's end or a soft restart).
class PaymentService {
public:
    enum class Outcome { Paid, Cancelled, Failed };
    using Result = std::map<std::string, std::string>;
    using Completion = std::function<void(const Result&)>;

    struct Order {
        std::string orderString;
        std::string scheme;
    };

    static PaymentService& defaultService();

    // The provider's pay-order operation. The completion is kept but, as on the phone when
    // the provider's app takes over, never called: results come back by the return URL.
    void payOrder(const std::string& orderString, const std::string& fromScheme, Completion completion);

    // Ends the pending order as the player would in the provider's app; answers the return
    // URL it delivers, at once or, for a paid order with a notify address, once the notice
    // ended (empty when no order is pending).
    std::string finish(Outcome outcome);

    // The result a return URL carries: {"resultStatus", "memo"} to the callback. False, and
    // no call, for a URL that is not a provider result.
    bool processOrderWithPaymentResult(const std::string& url, const Completion& callback) const;

    // PEM file of CAs the notify request trusts besides the system's (a test server's).
    std::string notifyCaFile;

    bool hasPendingOrder() const { return _pending; }
    // A paid order's notice is under way: its return URL comes when it ends.
    bool isNotifying() const { return !_notices.empty(); }
    const std::vector<Order>& orders() const { return _orders; }
    // The notify requests sent, as "<address> <body>".
    const std::vector<std::string>& notifications() const { return _notifications; }
    // Drops orders, notifications and any pending order, and cancels the notices under way,
    // whose return URLs are then never delivered (for tests).
    void reset();

    // The order string's "key=value" fields, values percent-decoded and unquoted.
    static std::map<std::string, std::string> orderFields(const std::string& orderString);

private:
    void showSheet();
    void closeSheet();
    // Starts the notice of a paid order, which delivers the URL when it ends; false when the
    // order names no web address to notify.
    bool notifyPaid(const Order& order, const std::string& url);
    static void deliver(const std::string& url);

    std::vector<Order> _orders;
    std::vector<std::string> _notifications;
    bool _pending = false;
    // The cancel flags of the notices under way, and the count of resets, which drops the
    // answers of the notices a reset cancelled.
    std::vector<std::shared_ptr<std::atomic<bool>>> _notices;
    unsigned _resets = 0;
    // The sheet's window, while the kit shows it.
    std::weak_ptr<Window> _sheet;
};

} // namespace host
