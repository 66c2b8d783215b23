/*
 * Starts a payment with the provider and later turns its result into one call of the stored
 * callback. doPay stores the callback and Alipay sends the signed order; setAlipayResultDic then
 * maps the status to a text and an error. All of this runs on one shared instance that holds a
 * single callback, so alipayInfo and payWay must be set before doPay.
 */
#include "sdk/pay/PyxPayPlug.h"

#include "sdk/core/AlipayInfo.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"

#include "host/device/SystemLog.h"
#include "host/stubs/PaymentService.h"

namespace sdk {

namespace {

constexpr const char* kPaid = "9000";
constexpr const char* kCancelled = "6001";

} // namespace

PyxPayPlug& PyxPayPlug::sharedInstance() {
    static PyxPayPlug plug;
    return plug;
}

std::string PyxPayPlug::returnScheme() {
    return "QuorinAliPayScheme" + ShareVale::sharedInstance().gameID().value_or("");
}

void PyxPayPlug::doPay(Callback block) {
    _block = std::move(block);
    if (payWay == 0)
        Alipay();
}

void PyxPayPlug::Alipay() {
    const std::string order =
        alipayInfo && alipayInfo->signStr.isText() ? alipayInfo->signStr.text() : std::string();
    host::PaymentService::defaultService().payOrder(
        order, returnScheme(), [](const host::PaymentService::Result& dic) {
            // Only logged: the page's result always comes through the return URL.
            std::string text;
            for (const auto& [key, value] : dic)
                text += (text.empty() ? "" : ", ") + key + " = " + value;
            host::SystemLog::write(("回调 = {" + text + "}").c_str());
        });
}

void PyxPayPlug::setAlipayResultDic(const Result& result) {
    // Stored ahead of the check, so alipayResultDic() also shows a result that nobody waited for.
    _alipayResultDic = result;
    if (!_block) {
        host::SystemLog::write("pay bridge: a provider result with no payment in progress is ignored");
        return;
    }
    // The member is emptied before the call, so a callback that starts another payment does not
    // have its new callback wiped afterwards.
    Callback block = std::move(_block);
    _block = nullptr;
    auto status = result.find("resultStatus");
    const std::string statusText = status == result.end() ? std::string() : status->second;
    if (statusText == kPaid) {
        // PyxSuPtbVC compares this exact text to decide on a balance refresh, so change both
        // together.
        block(payWay, "充值成功", std::nullopt);
        return;
    }
    PayError error;
    error.code = readInt32(statusText);
    if (auto memo = result.find("memo"); memo != result.end())
        error.userInfo["ErrorInfo"] = memo->second;
    if (statusText == kCancelled) {
        error.domain = "支付失败,用户取消支付";
        block(payWay, "取消充值", error);
    } else {
        error.domain = "支付失败";
        block(payWay, "充值失败", error);
    }
}

} // namespace sdk
