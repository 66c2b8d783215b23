/*
 * Joins the game to the channel SDK in both directions. Launch registers the observers and starts
 * the SDK; logins, logouts, purchases and role reports then go straight to it, and its answers
 * come back as host notifications. The onChannel methods turn these into engine notifications
 * through the base's send functions, and UserSystemManager passes them to the scripts. The init
 * result sets the inited flag, while the logined flag waits for the scripts to report their own
 * check through extraAPI.
 */
#include "game/services/UserSystemImpl.h"

#include <memory>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "io/Keys.h"
#include "game/services/UserSystemMessage.h"
#include "host/app/NotificationCenter.h"
#include "host/storage/Bundle.h"
#include "host/storage/Settings.h"
#include "host/stubs/ChannelSdk.h"

namespace {

// What the log shows of a result or message: its "error" code alone.
std::string errorOnly(const long long* code) {
    // Code 0 gives {"error": 0} and a null pointer gives {}, so the log can tell a missing code
    // from a zero one.
    return code ? "{\"error\": " + std::to_string(*code) + "}" : std::string("{}");
}

std::string errorOf(const host::Notification& notification) {
    return errorOnly(notification.info<long long>("error"));
}

// A missing or non-integer "error" is no success.
bool succeeded(const host::Notification& notification) {
    const long long* code = notification.info<long long>("error");
    return code != nullptr && *code == 0;
}

// An absent value becomes empty text, so the login JSON keeps the same keys whatever the
// notification holds.
std::string infoText(const host::Notification& notification, const char* key) {
    const std::string* text = notification.info<std::string>(key);
    return text ? *text : std::string();
}

void writeText(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, const char* key,
               const std::string& value) {
    // The size is passed along, so a zero byte inside the value does not cut it short.
    writer.Key(key);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

} // namespace

// Has to run before the manager is first created: the manager's constructor asks the registry for
// this class name once and keeps what it gets.
bool UserSystemImpl::registerClass() {
    return host::ClassRegistry::shared().add(
        kClassName, [] { return std::unique_ptr<host::Object>(new UserSystemImpl()); });
}

// Keeps a reference and owns nothing: the SDK must outlive this object, whose destructor still
// reaches for its notification centre.
UserSystemImpl::UserSystemImpl(host::ChannelSdk* sdk)
    : _sdk(sdk ? *sdk : host::ChannelSdk::defaultInstance()) {}

// The observers capture this, so they must leave the centre before the object is gone; they were
// added with this as their owner, which is how they are found.
UserSystemImpl::~UserSystemImpl() {
    if (_observing)
        _sdk.notificationCenter().removeObserversOf(this);
}

bool UserSystemImpl::applicationDidFinishLaunching() {
    UserSystemBase::applicationDidFinishLaunching();
    host::NotificationCenter& center = _sdk.notificationCenter();
    // A repeated launch call must not add the observers twice, or each result would be handled
    // twice. They are added before initWithConfig, so a result posted during that call is heard
    // too.
    if (!_observing) {
        center.addObserver(
            host::ChannelSdk::kInitResultNotification,
            [this](const host::Notification& notification) { onChannelInitResult(notification); }, this);
        center.addObserver(
            host::ChannelSdk::kLoginResultNotification,
            [this](const host::Notification& notification) { onChannelLoginResult(notification); }, this);
        center.addObserver(
            host::ChannelSdk::kLogoutResultNotification,
            [this](const host::Notification& notification) { onChannelLogoutResult(notification); }, this);
        // The pay results reach the scripts only through this receiver.
        center.addObserver(
            host::ChannelSdk::kPayResultNotification,
            [this](const host::Notification& notification) { onChannelRechargeResult(notification); }, this);
        _observing = true;
    }
    // A stored setting wins over the built-in key or code, which is passed as the fallback.
    const host::Settings& settings = host::Settings::standard();
    host::ChannelSdk::InitConfig config;
    config.productKey = settings.getString(kProductKeySetting, gx::keys::kChannelProductKey);
    config.productCode = settings.getString(kProductCodeSetting, gx::keys::kChannelProductCode);
    _sdk.initWithConfig(config);
    return true;
}

void UserSystemImpl::login() {
    gx::logToSystem("oru>>>~~~~~~login~~~~~~");
    // The alert only informs the player; the SDK is asked to log in either way, and logout() works
    // alike.
    if (!_isInited)
        showAlert("sdk not inited！");
    _sdk.login();
}

void UserSystemImpl::logout() {
    gx::logToSystem("oru>>>~~~logout~~~");
    if (!_isInited)
        showAlert("sdk not inited！");
    _sdk.logout();
}

void UserSystemImpl::purchase(const UserSystemMessage* message) {
    // A text that was not a JSON object fills nothing: the SDK gets an empty order.
    std::unique_ptr<UserSystemMessage> empty;
    // The local pointer owns the substitute message and keeps it alive until payOrderInfo returns.
    if (message == nullptr) {
        empty = UserSystemMessage::parse("{}");
        message = empty.get();
    }
    // Called with null on purpose, which prints {}: the log marks that a purchase began without
    // showing any of its data.
    gx::logToSystem("oru>>>purchase:%s", errorOnly(nullptr).c_str());
    _sdk.payOrderInfo(message->payOrder(), message->purchaseRole());
}

void UserSystemImpl::extraAPI(int type, const std::string& message) {
    gx::logToSystem("oru>>>flag:>>%d", type);
    // The conversion serves as a check of the UTF-8 alone; the characters are not used afterwards.
    // Bad encoding gives "error1", and valid text that does not parse as a message gives "error2".
    std::u32string characters;
    if (!gx::StringUtils::UTF8ToUTF32(message, characters)) {
        showAlert("extraAPI param msg error1!");
        return;
    }
    std::unique_ptr<UserSystemMessage> parsed = UserSystemMessage::parse(message);
    if (!parsed) {
        showAlert("extraAPI param msg error2!");
        return;
    }
    switch (type) {
    // The role reports differ just in the flag: true for 100, false for 101 and 102.
    case 100:
        _sdk.updateRoleInfo(parsed->reportedRole(), true);
        break;
    case 101:
    case 102:
        _sdk.updateRoleInfo(parsed->reportedRole(), false);
        break;
    case 103: {
        // The second login check carries the player's credentials: only its code is logged.
        const long long code = parsed->integer("error");
        // Tells whether the message has a code at all: without one the log shows {} instead of a
        // number.
        const bool hasCode = !parsed->text("error").empty();
        gx::logToSystem("oru>>>二次登陆验证:%s", errorOnly(hasCode ? &code : nullptr).c_str());
        // The one place that sets this flag. A channel login by itself leaves isLogined() false
        // until the scripts send type 103, whatever code the message carries.
        _isLogined = true;
        break;
    }
    case 312:
        gx::logToSystem("oru>>>onTrackEvent : %s", parsed->text("event").c_str());
        break;
    default:
        break;
    }
}

std::string UserSystemImpl::getChannelId() {
    const std::string channel = host::Bundle::main().channelId();
    gx::logToSystem("oru>>>getChannelId : %s", channel.c_str());
    return channel;
}

int UserSystemImpl::supportedInterfaceOrientations() {
    // Called for its trace line; the value it returns is dropped.
    UserSystemBase::supportedInterfaceOrientations();
    const int channel = _sdk.channelType();
    // These channels present their own screens in the orientations they choose.
    if (channel == 711 || channel == 39)
        return _sdk.supportedInterfaceOrientations();
    return 24;
}

void UserSystemImpl::onChannelInitResult(const host::Notification& notification) {
    // One line: the stand-in of the channel SDK starts with every run of the game.
    if (succeeded(notification)) {
        gx::logToSystem("oru>>>初始化成功 (the channel SDK is ready: sign-in and payment go through it)");
        // Set before the post, because the scripts' init handler runs inside it and may ask
        // isInited() or log in at once.
        _isInited = true;
        sendCallbackEvent(kInitCallback);
    } else {
        gx::logToSystem(
            "oru>>>渠道初始化失败 (the channel SDK did not start: %s; sign-in and payment will not work)",
            errorOf(notification).c_str());
        _isInited = false;
        // A failed start posts no engine notification, so the player sees this alert and the
        // scripts' init handler is not called.
        showAlert("初始化失败，请检查手机网络，并重启游戏");
    }
}

void UserSystemImpl::onChannelLoginResult(const host::Notification& notification) {
    gx::logToSystem("oru>>>登录成功通知%s", errorOf(notification).c_str());
    // A failed login ends here: the scripts hear nothing of it.
    if (!succeeded(notification))
        return;
    // The token comes from the notification, but the user id is asked of the SDK, so it is the id
    // of the user current at this moment.
    const std::string token = infoText(notification, "user_token");
    const std::string uid = _sdk.currentUserId();
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    // The token is written twice, as "tokenKey" and inside "phpReqParams" beside the user id.
    // "phpRetKeyMap" pairs key names with key names and holds no player data.
    writer.StartObject();
    writeText(writer, "us_type", "common");
    writeText(writer, "tokenKey", token);
    writeText(writer, "phpInterface", "drovik");
    writer.Key("phpReqParams");
    writer.StartObject();
    writeText(writer, "channelID", "");
    writeText(writer, "token", token);
    writeText(writer, "uid", uid);
    writer.EndObject();
    writer.Key("phpRetKeyMap");
    writer.StartObject();
    writeText(writer, "token", "token");
    writeText(writer, "username", "user_id");
    writer.EndObject();
    writer.EndObject();
    sendCallbackEvent(kLoginCallback, std::string(buffer.GetString(), buffer.GetSize()));
}

void UserSystemImpl::onChannelLogoutResult(const host::Notification& notification) {
    if (succeeded(notification)) {
        gx::logToSystem("oru>>>注销成功");
        // Cleared before the post, so that the logout handler already sees isLogined() false. A
        // failed logout leaves the flag and posts nothing.
        _isLogined = false;
        sendCallbackEvent(kLogoutCallback);
    } else {
        gx::logToSystem("oru>>>注销失败");
    }
}

void UserSystemImpl::onChannelRechargeResult(const host::Notification& notification) {
    gx::logToSystem("充值结果%s", errorOf(notification).c_str());
    const long long* code = notification.info<long long>("error");
    // A result without a code posts nothing, so the manager's purchase stays under way.
    if (code == nullptr)
        return;
    const std::string* cpOrder = notification.info<std::string>("cpOrderId");
    // An empty order stands for an unknown one; the manager then has to find the purchase by other
    // means.
    const std::string order = cpOrder ? *cpOrder : std::string();
    // The channel's and the game's order ids stay out of the log.
    switch (*code) {
    case 0:
        gx::logToSystem("oru>>>充值成功数据：%s", errorOf(notification).c_str());
        sendPurchaseCallbackEvent(kPurchasePaid, order);
        break;
    case -400:
        gx::logToSystem("oru>>>充值失败数据%s", errorOf(notification).c_str());
        sendPurchaseCallbackEvent(kPurchaseFailed, order);
        break;
    case -401:
        gx::logToSystem("oru>>>充值取消");
        sendPurchaseCallbackEvent(kPurchaseCancelled, order);
        break;
    default:
        break;
    }
}
