/*
 * Supplies the neutral user system that a channel implementation builds on, and the posting of its
 * results to the engine. The virtual calls answer with fixed values or log a line, and the
 * application-delegate calls trace themselves through echo(). Results travel through the static
 * send functions, which post on the engine's notification centre, where the manager observes them.
 * The echo switch and the order of the purchase result being posted are shared by all instances,
 * since static functions set them.
 */
#include "game/services/UserSystemBase.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "base/String.h"
#include "host/app/Alerts.h"
#include "host/app/Application.h"

namespace {

bool s_userSystemEcho = false;
// Holds an order just for the length of a purchase post; observers read it through resultOrder(),
// because the posted JSON carries the code alone.
std::string s_resultOrder;

} // namespace

UserSystemBase::UserSystemBase() = default;

void UserSystemBase::setEcho(bool echo) {
    s_userSystemEcho = echo;
}

void UserSystemBase::echo(const char* selector) {
    if (s_userSystemEcho)
        gx::logToSystem("user system: %s", selector);
}

// The manager's constructor calls this once it has its implementation, so both flags start false
// before any script asks for them. The stored view controller stays as it is.
void UserSystemBase::init() {
    _isInited = false;
    _isLogined = false;
}

std::string UserSystemBase::getChannelId() {
    return std::string();
}

std::string UserSystemBase::getAppKey() {
    return std::string();
}

std::string UserSystemBase::getAppId() {
    return "0";
}

void UserSystemBase::login() {
    gx::logToSystem("用户登录");
}

void UserSystemBase::logout() {
    gx::logToSystem("用户注销");
}

bool UserSystemBase::hasUserCenter() {
    return false;
}

void UserSystemBase::openUserCenter() {}

void UserSystemBase::setDeviceOrientation(int /*orientation*/) {}

void UserSystemBase::purchase(const UserSystemMessage* /*message*/) {}

void UserSystemBase::extraAPI(int /*type*/, const std::string& /*message*/) {}

// Does nothing without a shared application, and the result of openURL is dropped, so the caller
// does not learn whether the URL opened.
void UserSystemBase::update(const std::string* url) {
    if (url == nullptr)
        return;
    if (host::Application* application = host::Application::shared())
        application->openURL(*url);
}

bool UserSystemBase::applicationDidFinishLaunching() {
    echo("application:didFinishLaunchingWithOptions:");
    return true;
}

// Keeps the bare pointer without owning it: whoever passes the controller must keep it alive as
// long as viewController() is in use.
void UserSystemBase::setup(const void* viewController) {
    echo("setup:");
    _viewController = viewController;
}

void UserSystemBase::applicationWillResignActive() {
    echo("applicationWillResignActive:");
}

void UserSystemBase::applicationDidBecomeActive() {
    echo("applicationDidBecomeActive:");
}

void UserSystemBase::applicationDidEnterBackground() {
    echo("applicationDidEnterBackground:");
}

void UserSystemBase::applicationWillEnterForeground() {
    echo("applicationWillEnterForeground:");
}

void UserSystemBase::applicationWillTerminate() {
    echo("applicationWillTerminate:");
}

bool UserSystemBase::openURL(const std::string& /*url*/) {
    echo("application:openURL:options:");
    return true;
}

bool UserSystemBase::openURL(const std::string& /*url*/, const std::string& /*sourceApplication*/,
                             const std::string& /*annotation*/) {
    echo("application:openURL:sourceApplication:annotation:");
    return true;
}

bool UserSystemBase::handleOpenURL(const std::string& /*url*/) {
    echo("application:handleOpenURL:");
    return true;
}

bool UserSystemBase::continueUserActivity(const std::string& /*activityType*/) {
    echo("application:continueUserActivity:restorationHandler:");
    return true;
}

void UserSystemBase::didRegisterForRemoteNotifications(const std::string& /*deviceToken*/) {
    echo("application:didRegisterForRemoteNotificationsWithDeviceToken:");
}

void UserSystemBase::didFailToRegisterForRemoteNotifications(const std::string& /*error*/) {
    echo("application:didFailToRegisterForRemoteNotificationsWithError:");
}

int UserSystemBase::supportedInterfaceOrientations() {
    echo("application:supportedInterfaceOrientationsForWindow:");
    // 24 is 8 + 16, the bits 1 << 3 and 1 << 4 of UIKit's interface orientation mask.
    return 24; // landscape left and right
}

void UserSystemBase::sendCallbackEvent(const std::string& name) {
    gx::__NotificationCenter::getInstance()->postNotification(name, nullptr);
}

void UserSystemBase::sendCallbackEvent(const std::string& name, const std::string& json) {
    gx::__NotificationCenter::getInstance()->postNotification(name, gx::__String::create(json));
}

// Code 1 for order "A7" posts a JSON object whose "result" is 1, while resultOrder() gives "A7" to
// the observers.
void UserSystemBase::sendPurchaseCallbackEvent(int code, const std::string& order) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("result");
    writer.Int(code);
    writer.EndObject();
    // The observers run inside the post: the order is theirs to read until it returns.
    const std::string outer = s_resultOrder;
    s_resultOrder = order;
    sendCallbackEvent(kPurchaseCallback, std::string(buffer.GetString(), buffer.GetSize()));
    // Puts back the saved value, not an empty one: an observer may cause a second purchase post,
    // and the first post's remaining observers must still read their own order.
    s_resultOrder = outer;
}

// The reference is to the shared string, whose content changes when the post ends; copy it to keep
// it longer.
const std::string& UserSystemBase::resultOrder() {
    return s_resultOrder;
}

void UserSystemBase::showAlert(const std::string& message) {
    host::Alerts::shared().show("提示", message, "确定");
}
