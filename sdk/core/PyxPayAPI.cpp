/*
 * Builds payment orders, coin top-ups and account queries and turns their replies into models. An
 * order takes its fields from the arguments and ShareVale through creatingOrder, balanceOrder or
 * topUp, then goes out through postStatusOrder or postBalanceOrder, while doWxPayWithMoney has a
 * handler of its own. The queries run through queryFields and postQuery. The reply layouts differ,
 * so each route reads its own status and message keys. ShareVale must hold the account and game
 * values before a call, as nothing here waits for them.
 */
#include "sdk/core/PyxPayAPI.h"

#include "sdk/core/AccountServer.h"
#include "sdk/core/AlipayInfo.h"
#include "sdk/core/DiscountPayWay.h"
#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/GetMyDiscountResult.h"
#include "sdk/core/GetMyPtbResult.h"
#include "sdk/core/HTTP.h"
#include "sdk/core/HelpQQAndTel.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/NotifyServer.h"
#include "sdk/core/OrderRecords.h"
#include "sdk/core/PtbPay.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/storage/Settings.h"

#include <utility>

namespace sdk {

namespace {

// Gives an absent value for a missing text; the orders then leave the key out, while queryFields
// turns it into an empty text.
JsonValue payText(const Text& text) {
    return text ? JsonValue(*text) : JsonValue();
}

// Read anew for each request rather than kept, so a change in the identifier shows in the next
// order.
JsonValue payAdvertisingId() {
    return JsonValue(host::DeviceIdentifiers::advertising(host::Settings::standard()));
}

// The keys common to the three orders that create a provider payment.
JsonValue creatingOrder(JsonValue payType, const Text& money, const Text& realMoney, const Text& cid,
                        const Text& orderNumber, const Text& discount, const Text& roleId,
                        const Text& serverId, const Text& productName, const Text& productDesc,
                        const Text& cpExtend) {
    // The short keys belong to this layout alone: "x" is the order number here but the role id in
    // balanceOrder, and "d" is the role id here but the app id there. A field must not be copied
    // from one builder to the other by its letter.
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    // The type is a JsonValue because doH5PayWithMoney passes on its caller's choice, which may be
    // absent, while the other two orders pass a fixed text.
    request.set("z", std::move(payType));
    request.set("p", payText(money));
    request.set("xx", payText(discount));
    request.set("b", payText(realMoney));
    request.set("cid", payText(cid));
    request.set("c", payText(store.userName()));
    request.set("d", payText(roleId));
    request.set("e", payText(serverId));
    request.set("f", payText(store.gameID()));
    request.set("x", payText(orderNumber));
    request.set("y", payText(productDesc));
    request.set("j", payText(store.appID()));
    request.set("k", payText(store.chanelid()));
    request.set("tr", payText(store.subUserName()));
    request.set("h", payAdvertisingId());
    request.set("l", payText(productName));
    request.set("n", payText(cpExtend));
    request.set("os", "ios");
    return request;
}

// The server's own layout of the three balance payments.
JsonValue balanceOrder(const char* payType, const Text& money, const Text& realMoney, const Text& cid,
                       const Text& roleId, const Text& serverId, const Text& productName,
                       const Text& productDesc, const Text& cpExtend) {
    // Takes neither an order number nor a discount; doPtbPayWithMoney adds the discount itself
    // afterwards.
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    request.set("z", payType);
    request.set("p", payText(money));
    request.set("b", payText(realMoney));
    request.set("cid", payText(cid));
    request.set("c", payAdvertisingId());
    request.set("d", payText(store.appID()));
    request.set("e", payText(store.chanelid()));
    request.set("f", payText(store.userName()));
    request.set("x", payText(roleId));
    request.set("y", payText(cpExtend));
    request.set("j", payText(store.gameID()));
    request.set("k", payText(productName));
    request.set("tr", payText(store.subUserName()));
    request.set("h", payText(serverId));
    request.set("l", payText(productDesc));
    request.set("os", "ios");
    return request;
}

// Lets callers pass an empty callback, since calling an empty std::function would throw.
void failWith(const PyxPayAPI::Failure& failed, const JsonValue& message) {
    if (failed)
        failed(message);
}

// A "z" reply of an order: 1 succeeds, 11 is the covered amount, else the server's "b".
template <class Model>
void postStatusOrder(const std::string& path, const JsonValue& request, bool form,
                     std::function<void(std::shared_ptr<Model>)> success, PyxPayAPI::Failure failed,
                     std::function<std::shared_ptr<Model>(const JsonValue&)> model, bool knowsCovered) {
    // Both clients take the same pair of callbacks, so the status is judged once here and form
    // only picks the transport.
    auto reply = [success, failed, model, knowsCovered](const JsonValue& value) {
        const int status = value["z"].intValue();
        if (status == 1) {
            if (success)
                success(model(value));
        } else if (status == 11 && knowsCovered) {
            // Reached only when knowsCovered is set. The three payment orders that allow for it
            // turn 11 into kNothingToPay, two of them here; for a top-up, 11 is an ordinary
            // refusal and falls through to the server's "b".
            failWith(failed, JsonValue(PyxPayAPI::kNothingToPay));
        } else {
            failWith(failed, value["b"]);
        }
    };
    // Only a transfer without an answer comes here; a refusal by the server arrives in reply with
    // its own text.
    auto broken = [failed](const NetError&) { failWith(failed, JsonValue(PyxPayAPI::kServerError)); };
    if (form)
        DovSdpNetTool::sharedTool().PostWithURLString(path, request, reply, broken);
    else
        NetWorkManager::sharedInstance().PostCouponURL(path, request, reply, broken);
}

// Used as the model builder of postStatusOrder. Unlike NotifyServer::responseWithDic it leaves
// code absent, the status having been tested already.
std::shared_ptr<NotifyServer> notifyFrom(const JsonValue& reply) {
    auto model = std::make_shared<NotifyServer>();
    model->url = reply["c"];
    model->messge = reply["b"];
    return model;
}

// The common ending of the three balance payments. Model needs a static responseWithDic that takes
// the reply, and each Model decides for itself which keys it reads.
template <class Model>
void postBalanceOrder(const char* path, const JsonValue& request,
                      std::function<void(std::shared_ptr<Model>)> success, PyxPayAPI::CodedFailure failed) {
    NetWorkManager::sharedInstance().PostCouponURL(
        path, request,
        [success, failed](const JsonValue& reply) {
            if (reply["z"].intValue() == 1) {
                if (success)
                    success(Model::responseWithDic(reply));
            } else if (failed) {
                // Here the refusal text is under "c", where postStatusOrder reads "b", and the
                // status goes along as the code.
                failed(reply["c"], reply["z"]);
            }
        },
        [failed](const NetError&) {
            // No reply means no server code, so kClientCode stands in its place.
            if (failed)
                failed(JsonValue(PyxPayAPI::kServerError), JsonValue(PyxPayAPI::kClientCode));
        });
}

// A query of the full-address form: the status key compared as text with "1".
void postQuery(const char* path, const JsonValue& request, const char* statusKey, const char* messageKey,
               std::function<void(const JsonValue&)> accepted, PyxPayAPI::Failure failed) {
    // Gets a full address, so the base URL is added here rather than by PostCouponURL. Both keys
    // are held as pointers until the reply, so they must be literals.
    NetWorkManager::sharedInstance().POST(
        AccountServer::baseURL() + path, request,
        [statusKey, messageKey, accepted, failed](const JsonValue& reply) {
            // The status must read exactly "1" as text, where the orders compare intValue().
            // accepted is called without a test for empty, so callers wrap their success callback
            // in a lambda that makes the test.
            if (reply[statusKey].textForm() == "1")
                accepted(reply);
            else
                failWith(failed, reply[messageKey]);
        },
        [failed](const NetError&) { failWith(failed, JsonValue(PyxPayAPI::kNoConnection)); });
}

// Unlike the orders, a query keeps all its keys. With no user name stored, the coin query still
// sends "b" as an empty text next to the app id in "z".
JsonValue queryFields(std::initializer_list<std::pair<const char*, JsonValue>> fields) {
    JsonValue request{JsonValue::Object()};
    for (const auto& [key, value] : fields)
        HTTP::setObjectForField(request, value, key);
    return request;
}

} // namespace

void PyxPayAPI::doH5PayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                 const Text& orderNumber, const Text& discount, const Text& payType,
                                 const Text& roleId, const Text& serverId, const Text& productName,
                                 const Text& productDesc, const Text& cpExtend, NotifySuccess success,
                                 Failure failed) {
    const JsonValue request = creatingOrder(payText(payType), money, realMoney, cid, orderNumber, discount,
                                            roleId, serverId, productName, productDesc, cpExtend);
    // Model is named outright because it cannot be deduced from notifyFrom, a plain function that
    // only turns into a std::function once the type is known.
    postStatusOrder<NotifyServer>("H5pay/pay", request, false, std::move(success), std::move(failed),
                                  notifyFrom, true);
}

void PyxPayAPI::doAlipayAppPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                        const Text& orderNumber, const Text& discount, const Text& roleId,
                                        const Text& serverId, const Text& productName,
                                        const Text& productDesc, const Text& cpExtend, const std::string& url,
                                        AlipaySuccess success, Failure failed) {
    const JsonValue request = creatingOrder("zfb", money, realMoney, cid, orderNumber, discount, roleId,
                                            serverId, productName, productDesc, cpExtend);
    // Passing true for form sends this order through DovSdpNetTool, while the other users of
    // postStatusOrder go through NetWorkManager.
    postStatusOrder<AlipayInfo>(url, request, true, std::move(success), std::move(failed),
                                AlipayInfo::responseWithDic, true);
}

void PyxPayAPI::doWxPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                 const Text& orderNumber, const Text& discount, const Text& roleId,
                                 const Text& serverId, const Text& productName, const Text& productDesc,
                                 const Text& cpExtend, const std::string& url, NotifySuccess success,
                                 Failure failed) {
    // Shares its fields with the other provider orders, but the reply has another layout, which is
    // why postStatusOrder is not used.
    const JsonValue request = creatingOrder("wx", money, realMoney, cid, orderNumber, discount, roleId,
                                            serverId, productName, productDesc, cpExtend);
    // PostCouponURL puts the base URL in front, so url must be a path despite its name.
    NetWorkManager::sharedInstance().PostCouponURL(
        url, request,
        [success, failed](const JsonValue& reply) {
            // Covers a body that did not decode, which the client delivers here as an absent value
            // rather than to the failure callback.
            if (!reply.isObject()) {
                failWith(failed, JsonValue(kServerError));
                return;
            }
            // The status is under "code" and the text under "msg", in place of the "z" and "b" of
            // the other provider orders.
            const int status = reply["code"].intValue();
            if (status == 1) {
                // "data" itself is the payment url. Only that field is set, so code and messge
                // stay absent in the model.
                auto model = std::make_shared<NotifyServer>();
                model->url = reply["data"];
                if (success)
                    success(model);
            } else {
                // 11 means that nothing is left to pay and gets the fixed text; another status,
                // say 5, shows the server's "msg".
                failWith(failed, status == 11 ? JsonValue(kNothingToPay) : reply["msg"]);
            }
        },
        [failed](const NetError&) { failWith(failed, JsonValue(kServerError)); });
}

// The unnamed fourth text is accepted from the caller but not sent, as the balance layout has no
// key for it.
void PyxPayAPI::doPtbPayWithMoney(const Text& money, const Text& realMoney, const Text& cid, const Text&,
                                  const Text& discount, const Text& roleId, const Text& serverId,
                                  const Text& productName, const Text& productDesc, const Text& cpExtend,
                                  std::function<void(std::shared_ptr<PtbPay>)> success, CodedFailure failed) {
    JsonValue request =
        balanceOrder("ptb", money, realMoney, cid, roleId, serverId, productName, productDesc, cpExtend);
    // The discount is sent only with this balance payment; the other two take no such argument.
    request.set("xx", payText(discount));
    postBalanceOrder<PtbPay>("Ttbpaynew/ttbnew", request, std::move(success), std::move(failed));
}

void PyxPayAPI::doDjqPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                  const Text& roleId, const Text& serverId, const Text& productName,
                                  const Text& productDesc, const Text& cpExtend,
                                  std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                  CodedFailure failed) {
    // Apart from the type text "djq" and the path, this is the same order as doStarsPayWithMoney,
    // down to the DiscountPayWay model, so a change to one usually concerns both.
    const JsonValue request =
        balanceOrder("djq", money, realMoney, cid, roleId, serverId, productName, productDesc, cpExtend);
    postBalanceOrder<DiscountPayWay>("Ttbpaynew/djqpay", request, std::move(success), std::move(failed));
}

void PyxPayAPI::doStarsPayWithMoney(const Text& money, const Text& realMoney, const Text& cid,
                                    const Text& roleId, const Text& serverId, const Text& productName,
                                    const Text& productDesc, const Text& cpExtend,
                                    std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                    CodedFailure failed) {
    // The type text and the path belong together and must be changed as a pair.
    const JsonValue request =
        balanceOrder("xb", money, realMoney, cid, roleId, serverId, productName, productDesc, cpExtend);
    postBalanceOrder<DiscountPayWay>("Ttbpaynew/starcoinpay", request, std::move(success), std::move(failed));
}

namespace {

// Adds to the account's balance rather than paying for an item, so it carries no role, server,
// product or order number. Its letters are a third layout: "b" is the amount and "j" the game id.
JsonValue topUp(const char* payType, const Text& money) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    request.set("z", payType);
    request.set("b", payText(money));
    request.set("c", payText(store.userName()));
    request.set("os", "ios");
    request.set("h", payAdvertisingId());
    request.set("j", payText(store.gameID()));
    request.set("k", payText(store.chanelid()));
    return request;
}

} // namespace

void PyxPayAPI::doBuyPtbByAlipayWithMoney(const Text& money, AlipaySuccess success, Failure failed) {
    // The last argument is false because a top-up has no covered amount, so status 11 shows the
    // server's own text.
    postStatusOrder<AlipayInfo>("Alipay/alipay", topUp("zfb", money), false, std::move(success),
                                std::move(failed), AlipayInfo::responseWithDic, false);
}

void PyxPayAPI::doBuyPtbByWxWithMoney(const Text& money, NotifySuccess success, Failure failed) {
    // Takes the same course as the Alipay top-up, but yields the url to open instead of an
    // AlipayInfo.
    postStatusOrder<NotifyServer>("Wxh5ptb/wxpay", topUp("wx", money), false, std::move(success),
                                  std::move(failed), notifyFrom, false);
}

void PyxPayAPI::GetMyPtbMoneyWithsuccess(std::function<void(std::shared_ptr<GetMyPtbResult>)> success,
                                         Failure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    // The two balance queries have the status under "z" and the message under "c"; the other
    // queries use "code" and "msg".
    postQuery(
        "Ttbpay/getTTB", queryFields({{"z", payText(store.appID())}, {"b", payText(store.userName())}}), "z",
        "c",
        [success](const JsonValue& reply) {
            if (success)
                success(GetMyPtbResult::responseWithDic(reply));
        },
        std::move(failed));
}

void PyxPayAPI::GetMyDiscountMoneyWithsuccess(
    std::function<void(std::shared_ptr<GetMyDiscountResult>)> success, Failure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    // Sends the game id as well, which the coin query does without.
    postQuery(
        "Ttbpay/getDJQ",
        queryFields({{"z", payText(store.appID())},
                     {"b", payText(store.userName())},
                     {"c", payText(store.gameID())}}),
        "z", "c",
        [success](const JsonValue& reply) {
            if (success)
                success(GetMyDiscountResult::responseWithDic(reply));
        },
        std::move(failed));
}

void PyxPayAPI::GetServiceQQAndPhonesuccess(std::function<void(std::shared_ptr<HelpQQAndTel>)> success,
                                            Failure failed) {
    // Needs only the app id, so it also works before a user name is stored.
    postQuery(
        "Service/getkefu", queryFields({{"z", payText(ShareVale::sharedInstance().appID())}}), "code", "msg",
        [success](const JsonValue& reply) {
            if (success)
                success(HelpQQAndTel::responseWithDic(reply));
        },
        std::move(failed));
}

void PyxPayAPI::payRecordsWithStatus(const Text& status, const Text& page,
                                     std::function<void(std::shared_ptr<OrderRecords>)> success,
                                     Failure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    // The user name is under "z" and the app id under "b", the reverse of the balance queries.
    // Status and page pass through as the caller's texts, and a missing one is sent as an empty
    // text.
    postQuery(
        "pay/payRecords",
        queryFields({{"z", payText(store.userName())},
                     {"b", payText(store.appID())},
                     {"c", payText(status)},
                     {"d", payText(page)}}),
        "code", "msg",
        [success](const JsonValue& reply) {
            if (success)
                success(OrderRecords::responseWithDic(reply));
        },
        std::move(failed));
}

void PyxPayAPI::getGameDetailInfosuccess(std::function<void(const JsonValue& data)> success, Failure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    // Hands over the raw "data" value without a model, so the caller has to check its shape,
    // including its absence.
    postQuery(
        "d", queryFields({{"z", payText(store.appID())}, {"b", payText(store.gameID())}}), "code", "msg",
        [success](const JsonValue& reply) {
            if (success)
                success(reply["data"]);
        },
        std::move(failed));
}

void PyxPayAPI::GetPayWayssuccess(std::function<void(const JsonValue& value)> success, Failure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    // failed is passed by copy because the lambda captures it too; argument evaluation order is
    // unspecified, so a move could empty it before the capture.
    postQuery(
        "pay/getPayWayios",
        queryFields({{"z", payText(store.appID())},
                     {"b", payText(store.gameID())},
                     {"h", payAdvertisingId()},
                     {"os", JsonValue("ios")}}),
        "code", "msg",
        [success, failed](const JsonValue& reply) {
            // The first method whose "z" is 2 wins and its "d" goes to the caller: for methods
            // with "z" 1, 2, 2 the second one answers.
            for (const JsonValue& method : reply["data"].array())
                if (method["z"].intValue() == 2) {
                    if (success)
                        success(method["d"]);
                    // Returning ends the handler, not just the loop; a break would go on to the
                    // failure below and call back twice.
                    return;
                }
            // No Alipay web method listed: the caller still hears back.
            failWith(failed, reply["msg"]);
        },
        failed);
}

} // namespace sdk
