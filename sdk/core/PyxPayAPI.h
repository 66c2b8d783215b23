#pragma once

#include <functional>
#include <memory>

#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"

namespace sdk {

class AlipayInfo;
class DiscountPayWay;
class GetMyDiscountResult;
class GetMyPtbResult;
class HelpQQAndTel;
class NotifyServer;
class OrderRecords;
class PtbPay;

// The account server's payment requests: one order per pay method, the two coin top-ups
// and the balance and list queries. Each builds its dictionary from its arguments and
// ShareVale (an absent argument leaves its key out), posts it and calls exactly one of its
// callbacks on the main queue.
class PyxPayAPI {
public:
    using Failure = std::function<void(const JsonValue& message)>;
    // (message, code) of the three balance payments.
    using CodedFailure = std::function<void(const JsonValue& message, const JsonValue& code)>;
    using NotifySuccess = std::function<void(std::shared_ptr<NotifyServer>)>;
    using AlipaySuccess = std::function<void(std::shared_ptr<AlipayInfo>)>;

    static constexpr const char* kServerError = "服务器错误";
    static constexpr const char* kClientCode = "501";
    static constexpr const char* kNoConnection = "无法连接服务器";
    // The failure value of an order whose whole amount is already covered.
    static constexpr const char* kNothingToPay = "11";

    static constexpr const char* kAlipayAppPath = "Alipayapp/apppayios";
    static constexpr const char* kAlipayAppAltPath = "Alipayappother/apppayios";
    static constexpr const char* kWeChatPath = "wxh5/h5pay";
    static constexpr const char* kWeChatAltPath = "Wxh5other/h5pay";

    // Alipay or WeChat web payment; `payType` is "zfb" or "wx".
    static void doH5PayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                 const Text& orderNumber, const Text& discount, const Text& payType,
                                 const Text& roleId, const Text& serverId, const Text& productName,
                                 const Text& productDesc, const Text& cpExtend, NotifySuccess success,
                                 Failure failed);
    // Through the form client to `url`, one of the two Alipay app paths.
    static void doAlipayAppPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                        const Text& orderNumber, const Text& discount, const Text& roleId,
                                        const Text& serverId, const Text& productName,
                                        const Text& productDesc, const Text& cpExtend, const std::string& url,
                                        AlipaySuccess success, Failure failed);
    // To `url`, one of the two official WeChat paths.
    static void doWxPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                 const Text& orderNumber, const Text& discount, const Text& roleId,
                                 const Text& serverId, const Text& productName, const Text& productDesc,
                                 const Text& cpExtend, const std::string& url, NotifySuccess success,
                                 Failure failed);
    // The order number is taken and not sent: the server numbers coin payments itself.
    static void doPtbPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                  const Text& orderNumber, const Text& discount, const Text& roleId,
                                  const Text& serverId, const Text& productName, const Text& productDesc,
                                  const Text& cpExtend, std::function<void(std::shared_ptr<PtbPay>)> success,
                                  CodedFailure failed);
    static void doDjqPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                  const Text& roleId, const Text& serverId, const Text& productName,
                                  const Text& productDesc, const Text& cpExtend,
                                  std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                  CodedFailure failed);
    static void doStarsPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                    const Text& roleId, const Text& serverId, const Text& productName,
                                    const Text& productDesc, const Text& cpExtend,
                                    std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                    CodedFailure failed);

    static void doBuyPtbByAlipayWithMoney(const Text& money, AlipaySuccess success, Failure failed);
    static void doBuyPtbByWxWithMoney(const Text& money, NotifySuccess success, Failure failed);

    static void GetMyPtbMoneyWithsuccess(std::function<void(std::shared_ptr<GetMyPtbResult>)> success,
                                         Failure failed);
    static void
    GetMyDiscountMoneyWithsuccess(std::function<void(std::shared_ptr<GetMyDiscountResult>)> success,
                                  Failure failed);
    static void GetServiceQQAndPhonesuccess(std::function<void(std::shared_ptr<HelpQQAndTel>)> success,
                                            Failure failed);
    static void payRecordsWithStatus(const Text& status, const Text& page,
                                     std::function<void(std::shared_ptr<OrderRecords>)> success,
                                     Failure failed);
    // The reply's "data" as it is.
    static void getGameDetailInfosuccess(std::function<void(const JsonValue& data)> success, Failure failed);
    // The "d" of the first listed method 2; the reply's "msg" when none is listed.
    static void GetPayWayssuccess(std::function<void(const JsonValue& value)> success, Failure failed);
};

} // namespace sdk
