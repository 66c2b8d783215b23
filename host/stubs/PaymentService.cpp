#include "host/stubs/PaymentService.h"

#include <algorithm>
#include <memory>

#include "host/app/Application.h"
#include "host/app/MainQueue.h"
#include "host/device/SystemLog.h"
#include "host/net/HttpTransfer.h"
#include "host/net/PercentEncoding.h"
#include "host/net/TransferThreads.h"
#include "host/ui/AlertController.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace host {

namespace {

constexpr const char* kResultHost = "safepay";

// The provider's own escaping of what it puts in a return URL.
std::string escaped(const std::string& text) {
    return percentEncode(text, "-_.~");
}

std::map<std::string, std::string> queryFields(const std::string& query) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            std::string value = percentDecode(pair.substr(equals + 1), true);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            fields[pair.substr(0, equals)] = value;
        }
        start = end + 1;
    }
    return fields;
}

struct OutcomeText {
    const char* status;
    const char* memo;
};

OutcomeText outcomeText(PaymentService::Outcome outcome) {
    switch (outcome) {
    case PaymentService::Outcome::Paid:
        return {"9000", ""};
    case PaymentService::Outcome::Cancelled:
        return {"6001", "用户中途取消"};
    case PaymentService::Outcome::Failed:
        break;
    }
    return {"4000", "订单支付失败"};
}

} // namespace

PaymentService& PaymentService::defaultService() {
    static PaymentService service;
    return service;
}

std::map<std::string, std::string> PaymentService::orderFields(const std::string& orderString) {
    return queryFields(orderString);
}

void PaymentService::payOrder(const std::string& orderString, const std::string& fromScheme, Completion) {
    _orders.push_back(Order{orderString, fromScheme});
    _pending = true;
    SystemLog::write("payment provider: order received");
    showSheet();
}

std::string PaymentService::finish(Outcome outcome) {
    if (!_pending)
        return {};
    _pending = false;
    closeSheet();
    const Order& order = _orders.back();
    const OutcomeText text = outcomeText(outcome);
    const std::string url =
        order.scheme + "://" + kResultHost + "?resultStatus=" + text.status + "&memo=" + escaped(text.memo);
    if (outcome != Outcome::Paid || !notifyPaid(order, url))
        deliver(url);
    return url;
}

void PaymentService::deliver(const std::string& url) {
    if (Application* app = Application::shared())
        app->simulateOpenURL(url);
}

bool PaymentService::processOrderWithPaymentResult(const std::string& url, const Completion& callback) const {
    const std::size_t separator = url.find("://");
    if (separator == std::string::npos)
        return false;
    const std::string rest = url.substr(separator + 3);
    const std::size_t query = rest.find('?');
    if (rest.substr(0, query) != kResultHost)
        return false;
    const auto fields = queryFields(query == std::string::npos ? std::string() : rest.substr(query + 1));
    Result result;
    for (const char* key : {"resultStatus", "memo"}) {
        auto it = fields.find(key);
        if (it != fields.end())
            result[key] = it->second;
    }
    if (callback)
        callback(result);
    return true;
}

bool PaymentService::notifyPaid(const Order& order, const std::string& returnURL) {
    const auto fields = orderFields(order.orderString);
    auto address = fields.find("notify_url");
    auto number = fields.find("out_trade_no");
    if (address == fields.end() || number == fields.end())
        return false;
    // The provider only calls web addresses.
    const std::string& url = address->second;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return false;
    HttpTransfer::Request request;
    request.method = "POST";
    request.url = url;
    request.body = "out_trade_no=" + escaped(number->second) + "&trade_status=TRADE_SUCCESS";
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    request.connectTimeout = 5;
    request.readTimeout = 5;
    request.caFile = notifyCaFile;
    const unsigned resets = _resets;
    auto ended = std::make_shared<std::shared_ptr<std::atomic<bool>>>();
    *ended = TransferThreads::shared().start(
        [this, request, returnURL, resets, ended](const std::atomic<bool>& cancelled) mutable {
            request.cancelled = &cancelled;
            auto result = std::make_shared<HttpTransfer::Result>(HttpTransfer::run(request));
            MainQueue::main().async([this, returnURL, resets, ended, result] {
                // The service lives for the whole process.
                _notices.erase(std::remove(_notices.begin(), _notices.end(), *ended), _notices.end());
                if (resets != _resets)
                    return;
                if (!result->answered || result->status != 200)
                    SystemLog::write(("payment provider: notify failed: " + result->error).c_str());
                deliver(returnURL);
            });
        });
    if (!*ended)
        return false; // the program is ending: the URL goes at once
    _notices.push_back(*ended);
    _notifications.push_back(url + " " + request.body);
    return true;
}

void PaymentService::showSheet() {
    auto sheet = std::make_shared<AlertController>("支付宝（模拟）", "选择这笔订单的结果");
    const std::pair<const char*, Outcome> choices[] = {
        {"支付成功", Outcome::Paid}, {"取消支付", Outcome::Cancelled}, {"支付失败", Outcome::Failed}};
    for (const auto& [title, outcome] : choices) {
        const Outcome chosen = outcome;
        sheet->addAction(title, AlertAction::Style::Default,
                         [this, chosen](AlertAction&) { finish(chosen); });
    }
    _sheet = AlertController::presentInOwnWindow(sheet);
}

void PaymentService::closeSheet() {
    std::shared_ptr<Window> sheet = _sheet.lock();
    _sheet.reset();
    ViewKit* kit = ViewKit::current();
    if (kit && sheet)
        kit->removeWindow(sheet.get());
}

void PaymentService::reset() {
    for (const auto& notice : _notices)
        notice->store(true);
    _notices.clear();
    ++_resets;
    closeSheet();
    _orders.clear();
    _notifications.clear();
    _pending = false;
}

} // namespace host
