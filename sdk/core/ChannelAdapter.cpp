// The channel adapter's calls from the aggregator; ChannelAdapterConfig.cpp holds its
// configuration file.
#include "sdk/core/ChannelAdapter.h"

#include <cstdio>
#include <memory>

#include "sdk/core/ChannelAdapterState.h"
#include "sdk/core/DaluSDK.h"

#include "host/app/ClassRegistry.h"
#include "host/app/NotificationCenter.h"
#include "host/device/SystemLog.h"
#include "host/stubs/ChannelCooperation.h"
#include "host/stubs/ChannelInitResult.h"
#include "host/stubs/ChannelLoginState.h"
#include "host/stubs/ChannelRechargeResult.h"
#include "host/stubs/ChannelSdk.h"

namespace sdk {

namespace {

// What the class registry makes for the plug-in's name: the class, which hands out the one
// shared adapter.
class ChannelAdapterClass : public host::ChannelPlugin::Class {
public:
    host::ChannelPlugin& defaultChannel() override { return ChannelAdapter::defaultChannel(); }
};

// The process-wide record where the adapter keeps configuration, user and order data; the getters
// below read from it.
host::ChannelCooperation& cooperation() {
    return host::ChannelCooperation::shared();
}

// Takes any record type with notificationName() and userInfo(), here the init and recharge
// results. Login changes go through loginStateChange instead.
template <class Record> void postRecord(const Record& record) {
    cooperation().notificationCenter().post(
        host::Notification{record.notificationName(), {}, record.userInfo()});
}

// Shared by logout() and the login window's -9 failure. State 2 stands against the 1 that a
// successful login reports.
void reportLogout() {
    host::ChannelLoginState record;
    record.state = 2;
    cooperation().loginStateChange(record);
}

} // namespace

ChannelAdapter::ChannelAdapter() {
    // The aggregator's cooperation object exists before the first call.
    cooperation();
}

ChannelAdapter& ChannelAdapter::defaultChannel() {
    static ChannelAdapter* adapter = new ChannelAdapter(); // lives for the whole process
    return *adapter;
}

// The factory makes a new ChannelAdapterClass for each request, but its defaultChannel() leads to
// the one shared adapter, so no second adapter arises.
bool ChannelAdapter::registerClass() {
    return host::ClassRegistry::shared().add(
        kClassName, [] { return std::unique_ptr<host::Object>(new ChannelAdapterClass()); });
}

// Does no work; the longer overload ends with it for its return value.
int64_t ChannelAdapter::initWithDictionary(const host::PropertyListValue::Dictionary&) {
    return 0;
}

// The configuration is stored before DaluSDK starts, so channelCode() can already find it during
// the launch. The init result goes out as state 1 once the launch call has returned.
int64_t ChannelAdapter::initWithDictionary(const host::PropertyListValue::Dictionary& config, const void*,
                                           const host::PropertyListValue::Dictionary&) {
    cooperation().channelConfig = config;
    DaluSDK::didFinishLaunching();
    host::ChannelInitResult record;
    record.state = 1;
    postRecord(record);
    return initWithDictionary(config);
}

// Allows one login window at a time. The hasShowLogin flag is cleared by a successful login, by
// failure -9, by logout() or when no window opens; while it is set, further calls do nothing. The
// return value is 0 in every case, so the outcome reaches the game only through loginStateChange
// or the login-result notification.
int64_t ChannelAdapter::login() {
    ChannelAdapterState& state = ChannelAdapterState::sharedInstance();
    if (state.hasShowLogin())
        return 0;
    // Set before the window is requested: if a callback ran during that call, setting the flag
    // afterwards would leave it on and block later logins.
    state.setHasShowLogin(true);
    const bool opened = DaluSDK::loadLoginViewResultSuccess(
        [](const std::string&, const std::string& userName, const std::string& sign,
           const std::string& realNameStatus) {
            ChannelAdapterState& shared = ChannelAdapterState::sharedInstance();
            shared.setHasShowLogin(false);
            // Kept for realNameInfo(), which works out its answers from this status.
            shared.setRzStatus(realNameStatus);
            host::ChannelLoginState record;
            // The user name serves as both id and nick, and the sign travels as the session id.
            record.userId = userName;
            record.userNick = userName;
            record.sessionId = sign;
            record.state = 1;
            cooperation().loginStateChange(record);
        },
        [](int code, const std::string&) {
            // Other failures leave the window open: the player retries there.
            if (code != -9)
                return;
            // Code -9 is treated as a logout: the same resets and report as in logout(), but
            // without calling LoginOut.
            ChannelAdapterState& shared = ChannelAdapterState::sharedInstance();
            shared.setHasShowLogin(false);
            shared.setRzStatus(std::string("0"));
            cooperation().isLogined = false;
            reportLogout();
        });
    if (!opened) {
        // No window will ever call back: the game hears the failure and may ask again.
        state.setHasShowLogin(false);
        // Unlike the -9 path, this one leaves isLogined and the real-name status untouched.
        cooperation().notificationCenter().post(host::Notification{
            host::ChannelSdk::kLoginResultNotification, {}, {{"error", kLoginWindowFailed}}});
    }
    return 0;
}

// The local state is reset before reportLogout(), so that whoever reacts to the report already
// finds isLogined false and the login flag cleared.
int64_t ChannelAdapter::logout() {
    DaluSDK::LoginOut();
    ChannelAdapterState& state = ChannelAdapterState::sharedInstance();
    state.setHasShowLogin(false);
    state.setRzStatus(std::string("0"));
    cooperation().isLogined = false;
    reportLogout();
    return 0;
}

// Answers through the callback before returning; an empty callback is ignored.
void ChannelAdapter::isLogined(const std::function<void(bool)>& callback) const {
    if (callback)
        callback(cooperation().isLogined);
}

std::string ChannelAdapter::userId() const {
    return cooperation().userId;
}

std::string ChannelAdapter::userNick() const {
    return cooperation().userNick;
}

std::string ChannelAdapter::sessionId() const {
    return cooperation().sessionId;
}

// An empty id keeps the stored one, so this call cannot clear it. updateUserNick follows the same
// rule.
void ChannelAdapter::updateUserId(const std::string& userId) {
    if (!userId.empty())
        cooperation().userId = userId;
}

void ChannelAdapter::updateUserNick(const std::string& userNick) {
    if (!userNick.empty())
        cooperation().userNick = userNick;
}

// Replaces the stored dictionary as a whole, without merging; an empty one therefore clears it.
void ChannelAdapter::updateUserDict(const host::PropertyListValue::Dictionary& dict) {
    cooperation().userDict = dict;
}

void ChannelAdapter::updatePayDict(const host::PropertyListValue::Dictionary& dict) {
    cooperation().payDict = dict;
}

// A missing status counts as 0. Value 0 gives realName false and age -1, value 2 gives true and
// 10, and any other value gives true and 20. The ages are fixed figures for each case, not the
// player's own.
host::PropertyListValue::Dictionary ChannelAdapter::realNameInfo() const {
    const std::optional<std::string>& status = ChannelAdapterState::sharedInstance().rzStatus();
    const int value = status ? DaluSDK::codeValue(*status) : 0;
    return {
        {"realName", host::PropertyListValue(value != 0)},
        {"age", host::PropertyListValue(value == 2   ? 10
                                        : value != 0 ? 20
                                                     : -1)},
        {"realResumeGame", host::PropertyListValue(true)},
        {"other", host::PropertyListValue(std::string())},
    };
}

// The flag passed here has no effect, because the overload below ignores it.
void ChannelAdapter::updateRoleInfoWith(const host::ChannelCooperation::Role& role) {
    updateRoleInfoWith(role, false);
}

// Sends the role to DaluSDK with an empty string as the sixth argument. The result is only written
// to the system log; the caller does not learn it.
void ChannelAdapter::updateRoleInfoWith(const host::ChannelCooperation::Role& role, bool) {
    DaluSDK::SetUserInfoDataWithRoleId(role.roleId, role.roleName, role.roleLevel, role.serverId,
                                       role.serverName, std::string(), [](int result) {
                                           std::string text;
                                           // The logged texts say: 1 submitted, 0 connection to
                                           // the service failed, 2 information incomplete. Any
                                           // other code is logged as its number.
                                           switch (result) {
                                           case 1:
                                               text = "提交成功";
                                               break;
                                           case 0:
                                               text = "服务连接失败";
                                               break;
                                           case 2:
                                               text = "信息不全";
                                               break;
                                           default:
                                               text = std::to_string(result);
                                               break;
                                           }
                                           host::SystemLog::write(("渠道上传角色信息：" + text).c_str());
                                       });
}

// Records the order, product and role in the shared cooperation object, then hands the payment to
// DaluSDK. The returned 0 does not tell the outcome: that arrives as a posted
// ChannelRechargeResult, with state 1 from the first callback and 3 from the second.
int64_t ChannelAdapter::buyOrderId(const std::string& orderId,
                                   const host::ChannelCooperation::Product& product,
                                   const host::ChannelCooperation::Role& role) {
    host::ChannelCooperation& shared = cooperation();
    shared.orderId = orderId;
    shared.product = product;
    shared.role = role;
    char money[64];
    // DaluSDK gets the amount as text with two decimals: 6 becomes "6.00".
    std::snprintf(money, sizeof money, "%.2f", static_cast<double>(product.amount));
    // Holds its own copies of both order ids, since a callback may run after the reference
    // arguments are gone or after another purchase has overwritten the shared record.
    auto recharge = [orderId, cpOrderId = product.orderId](int state) {
        host::ChannelRechargeResult record;
        record.orderId = orderId;
        record.cpOrderId = cpOrderId;
        record.state = state;
        postRecord(record);
    };
    DaluSDK::loadToPayVCWithroleid(
        role.roleId, money, role.serverId, product.productName, product.productDesc, orderId,
        [recharge](const std::string&, const std::string&) { recharge(1); },
        [recharge](const std::string&, int, const std::string&) { recharge(3); });
    return 0;
}

void ChannelAdapter::handleOpenURL(const std::string& url) {
    DaluSDK::handleOpenURL(url);
}

// The third argument is dropped; only the URL and the source application are passed on.
void ChannelAdapter::openURL(const std::string& url, const std::string& sourceApplication,
                             const std::string&) {
    DaluSDK::openURL(url, sourceApplication);
}

void ChannelAdapter::openURLWithOptions(const std::string& url) {
    DaluSDK::openURLWithOptions(url);
}

unsigned ChannelAdapter::supportedInterfaceOrientationsForWindow() {
    return DaluSDK::supportedInterfaceOrientationsForWindow();
}

// The configuration given at initialisation wins over the file. The built-in default applies only
// when the file yields no entries at all; a file that has entries but no channel_type gives
// nullopt, so callers must handle an absent code.
std::optional<std::string> ChannelAdapter::channelCode() {
    const host::PropertyListValue::Dictionary& given = cooperation().channelConfig;
    auto it = given.find("channel_type");
    if (it != given.end())
        return it->second.toText();
    const host::PropertyListValue::Dictionary file = findConfigDict();
    if (file.empty())
        return std::string(kDefaultChannelCode);
    it = file.find("channel_type");
    if (it == file.end())
        return std::nullopt;
    return it->second.toText();
}

} // namespace sdk
