#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sdk {

class AlipayInfo;

// A failed provider payment: the status as the code, the provider's explanation under
// "ErrorInfo".
struct PayError {
    std::string domain;
    long code = 0;
    std::map<std::string, std::string> userInfo;
};

// The one bridge to the payment provider's app. A page hands it a server-signed order and a
// result callback; the provider's result comes back through the return URL and is turned
// into a status text and an error for that page. A result is delivered once: the callback is
// dropped when it has been called, so a stray return URL later cannot report an old payment
// again.
class PyxPayPlug {
public:
    using Result = std::map<std::string, std::string>;
    using Callback =
        std::function<void(unsigned payWay, const std::string& status, const std::optional<PayError>&)>;

    static PyxPayPlug& sharedInstance();

    // 0: the provider's app, the only way acted on.
    unsigned payWay = 0;
    std::shared_ptr<AlipayInfo> alipayInfo;

    const Result& alipayResultDic() const { return _alipayResultDic; }
    bool isPaying() const { return static_cast<bool>(_block); }

    // Keeps the callback (replacing an earlier one) and, for way 0, starts the payment.
    void doPay(Callback block);
    void Alipay();
    // Stores the provider's result and reports it to the waiting page, if any.
    void setAlipayResultDic(const Result& result);

    // "QuorinAliPayScheme" followed by the game id.
    static std::string returnScheme();

private:
    Result _alipayResultDic;
    Callback _block;
};

} // namespace sdk
