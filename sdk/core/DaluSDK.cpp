/*
 * Gives the game one set of entry points for login, payment, logout, role reports and returning
 * URLs, and passes each on to the class that does the work. Results come back through the caller's
 * callbacks, which may be empty, with textual codes turned into integers on the way. The three URL
 * entry points meet in returnURL, which tells a payment result from a box app hand-over. A
 * hand-over is parked in one process-wide slot and announced by a notification; takeBoxAccount
 * then empties the slot.
 */
#include "sdk/core/DaluSDK.h"

#include <vector>

#include "sdk/core/PyxLoginAPI.h"
#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/login/PyxLoginVC.h"
#include "sdk/pay/PyxNewPayVC.h"
#include "sdk/pay/PyxPayPlug.h"
#include "sdk/usercenter/DovHelperBtn.h"

#include "host/app/MainQueue.h"
#include "host/app/NotificationCenter.h"
#include "host/device/SystemLog.h"
#include "host/net/URLCache.h"
#include "host/storage/Bundle.h"
#include "host/storage/PropertyListValue.h"
#include "host/storage/Settings.h"
#include "host/stubs/PaymentService.h"
#include "host/ui/ViewController.h"

namespace sdk {

namespace {

constexpr const char* kPaymentReturnHost = "safepay";
constexpr const char* kBoxHandOverMarker = "VYK_QUICK";

// Holds at most one account: returnURL fills it and takeBoxAccount clears it.
std::optional<DaluSDK::BoxAccount>& boxAccountSlot() {
    static std::optional<DaluSDK::BoxAccount> slot;
    return slot;
}

// Empty pieces are kept, so "a&&b" gives three parts and an empty text gives one empty part. The
// result therefore has at least one element.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

void DaluSDK::didFinishLaunching() {
    host::URLCache::setSharedURLCache(host::URLCache(4194304, 33554432, "nsurlcache"));
}

int DaluSDK::codeValue(const std::string& text) {
    return readInt32(text);
}

bool DaluSDK::loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed) {
    // The callbacks carry the outcome of the login; the return value tells just whether a window
    // was obtained. The failure arguments change places here: the window passes message then code,
    // the caller gets code then message.
    const auto window = PyxLoginVC::loadAlterLoginVCResultSuccess(
        [success](const std::string& loginTime, const std::string& userName, const std::string& sign,
                  const std::string& realNameStatus) {
            if (success)
                success(loginTime, userName, sign, realNameStatus);
        },
        [failed](const std::string& message, const std::string& code) {
            if (failed)
                failed(codeValue(code), message);
        });
    return window != nullptr;
}

void DaluSDK::loadToPayVCWithroleid(const std::string& roleId, const std::string& money,
                                    const std::string& serverId, const std::string& productName,
                                    const std::string& productDesc, const std::string& attach,
                                    PaySuccess success, PayFailure faild) {
    // The order differs from this method's own parameters: the server id goes before the money,
    // and attach before the product texts. All are strings, so the compiler would not notice a
    // swap.
    PyxNewPayVC::loadToPayVCWithroleid(
        roleId, serverId, money, attach, productName, productDesc,
        [success](const std::string& message, const std::string& amount) {
            if (success)
                success(message, amount);
        },
        [faild](const std::string& message, const std::string& code, const std::string& amount) {
            if (faild)
                faild(message, codeValue(code), amount);
        });
}

void DaluSDK::LoginOut() {
    DovHelperBtn::hide();
    DovHelperBtn& button = DovHelperBtn::shared();
    // The timer is cancelled before the reference is dropped, since letting go of it need not stop
    // it if something else still holds it.
    if (button.timer) {
        button.timer->cancel();
        button.timer = nullptr;
    }
    PyxLoginAPI::LonginOutSendToService();
    ShareVale::sharedInstance().setLoginStyle(2);
}

void DaluSDK::SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                        const std::string& roleLevel, const std::string& zoneId,
                                        const std::string& zoneName, const std::string& attach,
                                        RoleResult block) {
    // The caller hears 1 when the role was accepted, 0 when the request failed and 2 when a
    // required field was empty.
    auto answer = [block](int result) {
        if (block)
            block(result);
    };
    // The first empty field ends the call before anything is sent. The attach text is not among
    // them and may be empty; it travels as "ext".
    for (const std::string* field : {&roleId, &roleName, &roleLevel, &zoneId, &zoneName})
        if (field->empty()) {
            answer(2);
            return;
        }
    JsonValue info{JsonValue::Object()};
    info.set("roleId", roleId);
    info.set("roleName", roleName);
    info.set("roleLevel", roleLevel);
    info.set("zoneId", zoneId);
    info.set("zoneName", zoneName);
    info.set("ext", attach);
    PyxLoginAPI::SetRoleInfoWithInfoDic(
        info, [answer] { answer(1); }, [answer](const JsonValue&) { answer(0); });
}

void DaluSDK::handleOpenURL(const std::string& url) {
    returnURL(url, nullptr);
}

void DaluSDK::openURL(const std::string& url, const std::string& sourceApplication) {
    returnURL(url, &sourceApplication);
}

void DaluSDK::openURLWithOptions(const std::string& url) {
    returnURL(url, nullptr);
}

// A null sourceApplication means the entry point was not told who opened the URL. Payment results
// are handled without it, but a box app hand-over is then refused.
void DaluSDK::returnURL(const std::string& url, const std::string* sourceApplication) {
    const size_t separator = url.find("://");
    if (separator == std::string::npos)
        return;
    const std::string scheme = url.substr(0, separator);
    if (scheme != PyxPayPlug::returnScheme())
        return;
    const size_t hostStart = separator + 3;
    const std::string host = url.substr(hostStart, url.find_first_of("/?#", hostStart) - hostStart);

    if (host == kPaymentReturnHost) {
        host::PaymentService::defaultService().processOrderWithPaymentResult(
            url, [](const host::PaymentService::Result& result) {
                PyxPayPlug::sharedInstance().setAlipayResultDic(result);
            });
        return;
    }
    if (host.find(kBoxHandOverMarker) == std::string::npos)
        return;

    // Any application or page can open the return scheme: only the box app's own hand-over is
    // taken, and the account it carries is kept in memory, never stored.
    const std::string boxApp = host::Settings::standard().getString(kBoxAppSetting);
    const std::vector<std::string> parts = split(host, '&');
    // The null test comes before the dereference. With no box app configured, every hand-over is
    // refused, and fewer than three parts cannot supply both values.
    if (sourceApplication == nullptr || boxApp.empty() || *sourceApplication != boxApp || parts.size() < 3) {
        host::SystemLog::write("box app hand-over refused");
        return;
    }
    // The second and the last part are taken: "VYK_QUICK&u&t" gives u and t, and parts between
    // them are ignored. The slot is filled before the notification so that an observer can take
    // the account at once. A newer hand-over replaces one not yet taken.
    boxAccountSlot() = BoxAccount{parts[1], parts.back()};
    host::NotificationCenter::defaultCenter().post(kQuickLoginNotification);
}

std::optional<DaluSDK::BoxAccount> DaluSDK::takeBoxAccount() {
    std::optional<BoxAccount> account = std::move(boxAccountSlot());
    // A moved-from optional still counts as holding a value, so without the reset the next call
    // would return an emptied account instead of none.
    boxAccountSlot().reset();
    return account;
}

// Landscape is the fallback: a null list, an empty one or one with no known name gives the
// landscape mask. A list with "UIInterfaceOrientationPortrait" and
// "UIInterfaceOrientationLandscapeLeft" gives both masks joined.
unsigned DaluSDK::orientationMaskFor(const host::PropertyListValue* supported) {
    bool portrait = false;
    bool landscape = false;
    if (supported != nullptr)
        for (const host::PropertyListValue& entry : supported->array()) {
            const std::string& name = entry.string();
            // The match is on part of the name, so "UIInterfaceOrientationPortraitUpsideDown" also
            // counts as portrait.
            portrait = portrait || name.find("Portrait") != std::string::npos;
            landscape = landscape || name.find("Left") != std::string::npos ||
                        name.find("Right") != std::string::npos;
        }
    if (portrait)
        return landscape ? host::kOrientationMaskPortrait | host::kOrientationMaskLandscape
                         : host::kOrientationMaskPortrait;
    return host::kOrientationMaskLandscape;
}

unsigned DaluSDK::supportedInterfaceOrientationsForWindow() {
    return orientationMaskFor(host::Bundle::main().objectForInfoKey("UISupportedInterfaceOrientations"));
}

} // namespace sdk
