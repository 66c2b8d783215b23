#include "host/stubs/ChannelSdk.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "host/app/Failure.h"
#include "host/app/NotificationCenter.h"
#include "host/device/SystemLog.h"

namespace host {

namespace {

bool readCode(const std::string& text, int& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -2147483647L - 1 || value > 2147483647L)
        return false;
    out = static_cast<int>(value);
    return true;
}

ChannelCooperation::Role cooperationRole(const ChannelSdk::RoleInfo& role) {
    ChannelCooperation::Role out;
    out.roleId = role.roleId;
    out.roleName = role.roleName;
    out.roleLevel = role.roleLevel;
    out.serverId = role.serverId;
    out.serverName = role.serverName;
    return out;
}

} // namespace

ChannelSdk& ChannelSdk::defaultInstance() {
    static ChannelSdk instance;
    return instance;
}

ChannelSdk::ChannelSdk() : _cooperation(std::make_unique<ChannelCooperation>(*this)) {}

ChannelSdk::~ChannelSdk() = default;

ChannelPlugin* ChannelSdk::plugin() {
    // Looked up at each call, so a plug-in registered late is found; the class hands out its
    // shared instance, which outlives the class object.
    const std::unique_ptr<ChannelPlugin::Class> channelClass =
        ClassRegistry::shared().createAs<ChannelPlugin::Class>(ChannelPlugin::kClassName);
    return channelClass ? &channelClass->defaultChannel() : nullptr;
}

bool ChannelSdk::parseAnswers(const std::string& text, Answers& answers, std::string* reason) {
    Answers parsed = answers;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            return fail(reason, "channel answer without '=': " + item);
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        int* code = nullptr;
        if (key == "init")
            code = &parsed.initError;
        else if (key == "login")
            code = &parsed.loginError;
        else if (key == "logout")
            code = &parsed.logoutError;
        else if (key == "pay")
            code = &parsed.payError;
        else if (key == "channel")
            code = &parsed.channelType;
        else if (key == "orientations")
            code = &parsed.orientations;
        else if (key == "token")
            parsed.userToken = value;
        else if (key == "uid")
            parsed.userId = value;
        else if (key == "order")
            parsed.orderId = value;
        else
            return fail(reason, "unknown channel answer \"" + key + "\"");
        if (code && !readCode(value, *code))
            return fail(reason, "channel answer " + key + " is not a number");
    }
    answers = parsed;
    return true;
}

bool ChannelSdk::loadAnswersFromEnvironment(std::string* reason) {
    const char* text = std::getenv(kAnswersVariable);
    if (text == nullptr)
        return true;
    return parseAnswers(text, _answers, reason);
}

void ChannelSdk::record(const char* selector, const std::string& argument) {
    _calls.push_back(Call{selector, argument});
    if (_echo)
        SystemLog::write(
            ("channel sdk: " + std::string(selector) + (argument.empty() ? "" : " " + argument)).c_str());
}

int ChannelSdk::count(const std::string& selector) const {
    int n = 0;
    for (const Call& call : _calls)
        n += call.selector == selector ? 1 : 0;
    return n;
}

void ChannelSdk::clearCalls() {
    _calls.clear();
    _payments.clear();
    _roleReports.clear();
    _userId.clear();
    _initConfig = InitConfig();
}

void ChannelSdk::post(const char* name, int error,
                      const std::vector<std::pair<const char*, std::string>>& info) {
    Notification notification{name, {}, {}};
    notification.userInfo["error"] = static_cast<long long>(error);
    for (const auto& entry : info)
        notification.userInfo[entry.first] = entry.second;
    notificationCenter().post(notification);
}

NotificationCenter& ChannelSdk::notificationCenter() {
    return _center ? *_center : NotificationCenter::defaultCenter();
}

void ChannelSdk::initWithConfig(const InitConfig& config) {
    // The product key and code are the operator's secrets: kept, never logged.
    record("initWithConfig:application:didFinishLaunchingWithOptions:");
    _initConfig = config;
    if (ChannelPlugin* channel = plugin()) {
        // The stand-in has no channel configuration of its own: the plug-in reads its file.
        channel->initWithDictionary({}, nullptr, {});
        return;
    }
    post(kInitResultNotification, _answers.initError, {});
}

void ChannelSdk::login() {
    record("login");
    if (ChannelPlugin* channel = plugin()) {
        channel->login();
        return;
    }
    if (_answers.loginError == 0) {
        _userId = _answers.userId;
        post(kLoginResultNotification, 0, {{"user_token", _answers.userToken}, {"user_id", _answers.userId}});
    } else {
        post(kLoginResultNotification, _answers.loginError, {});
    }
}

void ChannelSdk::logout() {
    record("logout");
    if (ChannelPlugin* channel = plugin()) {
        channel->logout();
        return;
    }
    if (_answers.logoutError == 0)
        _userId.clear();
    post(kLogoutResultNotification, _answers.logoutError, {});
}

void ChannelSdk::payOrderInfo(const PayOrder& order, const RoleInfo& role) {
    record("payOrderInfo:roleInfo:");
    _payments.emplace_back(order, role);
    if (ChannelPlugin* channel = plugin()) {
        ChannelCooperation::Product product;
        product.orderId = order.cpOrderId;
        product.productName = order.productName;
        product.productDesc = order.productName;
        product.amount = static_cast<float>(order.amount);
        // The aggregator's own order id, unique within this run and across runs.
        const std::string orderId = "ch" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
                                    std::to_string(++_ordersIssued);
        channel->buyOrderId(orderId, product, cooperationRole(role));
        return;
    }
    post(kPayResultNotification, _answers.payError,
         {{"orderId", _answers.orderId}, {"cpOrderId", order.cpOrderId}});
}

void ChannelSdk::updateRoleInfo(const RoleInfo& role, bool isCreate) {
    record("updateRoleInfoWith:isCreate:");
    _roleReports.push_back(RoleReport{role, isCreate});
    if (ChannelPlugin* channel = plugin())
        channel->updateRoleInfoWith(cooperationRole(role), isCreate);
}

int ChannelSdk::channelType() {
    record("channelType");
    if (ChannelPlugin* channel = plugin()) {
        const std::optional<std::string> code = channel->channelCode();
        int value = 0;
        return code && readCode(*code, value) ? value : 0;
    }
    return _answers.channelType;
}

std::string ChannelSdk::currentUserId() {
    record("currentUserId");
    if (plugin())
        return _cooperation->userId;
    return _userId;
}

void ChannelSdk::applicationWillResignActive() {
    record("applicationWillResignActive:");
}

void ChannelSdk::applicationDidBecomeActive() {
    record("applicationDidBecomeActive:");
}

void ChannelSdk::applicationDidEnterBackground() {
    record("applicationDidEnterBackground:");
}

void ChannelSdk::applicationWillEnterForeground() {
    record("applicationWillEnterForeground:");
}

void ChannelSdk::applicationWillTerminate() {
    record("applicationWillTerminate:");
}

bool ChannelSdk::openURL(const std::string& url) {
    record("openURL:application:options:", url);
    if (ChannelPlugin* channel = plugin())
        channel->openURLWithOptions(url);
    return false;
}

bool ChannelSdk::openURL(const std::string& url, const std::string& sourceApplication,
                         const std::string& annotation) {
    record("openURL:sourceApplication:application:annotation:", url);
    if (ChannelPlugin* channel = plugin())
        channel->openURL(url, sourceApplication, annotation);
    return false;
}

bool ChannelSdk::handleOpenURL(const std::string& url) {
    record("openURL:application:", url);
    if (ChannelPlugin* channel = plugin())
        channel->handleOpenURL(url);
    return false;
}

bool ChannelSdk::continueUserActivity(const std::string& activityType) {
    record("application:continueUserActivity:restorationHandler:", activityType);
    return false;
}

void ChannelSdk::didRegisterForRemoteNotifications(const std::string& deviceToken) {
    record("application:didRegisterForRemoteNotificationsWithDeviceToken:", deviceToken);
}

void ChannelSdk::didFailToRegisterForRemoteNotifications(const std::string& error) {
    record("application:didFailToRegisterForRemoteNotificationsWithError:", error);
}

void ChannelSdk::didReceiveRemoteNotification(const std::string& payload) {
    record("application:didReceiveRemoteNotification:", payload);
}

int ChannelSdk::supportedInterfaceOrientations() {
    record("application:supportedInterfaceOrientationsForWindow:");
    if (ChannelPlugin* channel = plugin())
        return static_cast<int>(channel->supportedInterfaceOrientationsForWindow());
    return _answers.orientations;
}

} // namespace host
