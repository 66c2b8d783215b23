/*
 * Carries the login-side requests to the account server and keeps the local list of accounts.
 * Requests that need a decoded object go through postCodec, logout and the heartbeat call
 * NetWorkManager directly, and the phone code goes through DovSdpNetTool. ShareVale is the shared
 * state: it supplies the request fields, and a login writes the token or box URL back before its
 * success callback runs. The account list lives in the settings with sealed passwords and is
 * rewritten whole at each save.
 */
#include "sdk/core/PyxLoginAPI.h"

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/core/GetNotice.h"
#include "sdk/core/LoginResult.h"
#include "sdk/core/NetWorkManager.h"
#include "sdk/core/RegisterResult.h"
#include "sdk/core/rzResult.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/device/SystemLog.h"
#include "host/storage/Settings.h"

#include <algorithm>

namespace sdk {

namespace {

// Turns a missing text into an absent JSON value, which leaves its key out of the request, while
// an empty text is still sent.
JsonValue textValue(const Text& text) {
    return text ? JsonValue(*text) : JsonValue();
}

JsonValue advertisingId() {
    return JsonValue(host::DeviceIdentifiers::advertising(host::Settings::standard()));
}

// Callers name the key because the replies differ: "z" for logins, registration and the real-name
// check, "code" for notices and roles, "a" for the phone code.
bool accepted(const JsonValue& reply, const char* statusKey) {
    return reply[statusKey].intValue() == 1;
}

// The common fields of the three logins: "c" phone type, "d" game id, "e" advertising id,
// "f" channel id, "x" app id.
JsonValue loginFields(ShareVale& store) {
    JsonValue request{JsonValue::Object()};
    request.set("c", textValue(store.phoneType()));
    request.set("d", textValue(store.gameID()));
    request.set("e", advertisingId());
    request.set("f", textValue(store.chanelid()));
    request.set("x", textValue(store.appID()));
    return request;
}

// A codec request whose reply is an object; a reply that did not decode to one, or no
// reply, calls `broken`.
void postCodec(const char* path, const JsonValue& request, std::function<void(const JsonValue&)> reply,
               std::function<void()> broken) {
    // The handlers keep path as a bare pointer until the reply comes, so it must be a string that
    // lives on, such as a literal.
    NetWorkManager::sharedInstance().PostCouponURL(
        path, request,
        [path, reply, broken](const JsonValue& value) {
            // The client hands an undecodable reply to its success callback as an absent value, so
            // this test is what turns it into a failure. Without it, handlers would read their
            // keys from something that is not an object.
            if (!value.isObject()) {
                host::SystemLog::write(
                    (std::string("account server: ") + path + " gave a reply that does not decode").c_str());
                broken();
                return;
            }
            reply(value);
        },
        [broken](const NetError&) { broken(); });
}

// The shared course of the three logins: post the fields, test "z", save what the two flags ask
// for, then hand over a LoginResult. clientFailure is the message used when no usable reply came;
// only its pointer is kept, so it must be a constant like those of PyxLoginAPI.
void loginRequest(const char* path, const JsonValue& request, bool keepToken, bool keepBoxUrl,
                  const char* clientFailure, PyxLoginAPI::LoginSuccess success,
                  PyxLoginAPI::CodedFailure failed) {
    auto fail = [failed, clientFailure] {
        if (failed)
            failed(JsonValue(clientFailure), JsonValue(PyxLoginAPI::kClientCode));
    };
    postCodec(
        path, request,
        [keepToken, keepBoxUrl, success, failed](const JsonValue& reply) {
            // A refused login returns here, before ShareVale is touched, so the stored token and
            // box URL stay as they were. The server's text for a login is under "x".
            if (!accepted(reply, "z")) {
                if (failed)
                    failed(reply["x"], reply["z"]);
                return;
            }
            // ShareVale is updated before the success callback, so code started from that callback
            // already works with the new values.
            ShareVale& store = ShareVale::sharedInstance();
            // A reply without "tk" passes nullopt on, so the token of an earlier login is not
            // carried over into this one.
            if (keepToken)
                store.setLoginToken(reply["tk"].isPresent() ? Text(reply["tk"].textForm()) : std::nullopt);
            // As with the token, a reply without "url" empties the field instead of keeping the
            // address of an earlier login.
            if (keepBoxUrl)
                store.iosWapBoxUrl = reply["url"].isPresent() ? Text(reply["url"].textForm()) : std::nullopt;
            if (success)
                success(LoginResult::responseWithDic(reply));
        },
        fail);
}

} // namespace

void PyxLoginAPI::LonginWithUsername(const Text& userName, const Text& passWorld, LoginSuccess success,
                                     CodedFailure failed) {
    JsonValue request = loginFields(ShareVale::sharedInstance());
    request.set("z", textValue(userName));
    request.set("b", textValue(passWorld));
    // The flags false, true store the box URL but leave the login token alone, even when the reply
    // has a "tk".
    loginRequest("login/dologin", request, false, true, kServerError, std::move(success), std::move(failed));
}

void PyxLoginAPI::doPhoneYzmLoginWithNumber(const Text& number, const Text& code, LoginSuccess success,
                                            CodedFailure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request = loginFields(store);
    request.set("z", textValue(number));
    request.set("h", textValue(store.version()));
    request.set("i", textValue(code));
    // Here both flags are set, so a phone login stores the token that doNoPwdLoginWithSuccess
    // later sends.
    loginRequest("Login/telregister", request, true, true, kServerError, std::move(success),
                 std::move(failed));
}

// Logs in with what ShareVale already holds, so the user name and the token must be there before
// the call; a missing one just leaves its key out.
void PyxLoginAPI::doNoPwdLoginWithSuccess(LoginSuccess success, CodedFailure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request = loginFields(store);
    request.set("z", textValue(store.userName()));
    // A present but empty text, so the password key "b" is still sent; an absent value would drop
    // it.
    request.set("b", JsonValue(std::string()));
    request.set("tk", textValue(store.loginToken()));
    // The flags true, false renew the token and leave iosWapBoxUrl untouched. A lost connection is
    // reported as kNoConnection, where the other two logins say kServerError.
    loginRequest("Login/auto_login", request, true, false, kNoConnection, std::move(success),
                 std::move(failed));
}

void PyxLoginAPI::registerNewWithUsername(const Text& userName, const Text& passWorld,
                                          std::function<void(std::shared_ptr<RegisterResult>)> success,
                                          Failure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request = loginFields(store);
    request.set("z", textValue(userName));
    request.set("b", textValue(passWorld));
    request.set("h", textValue(store.version()));
    // loginRequest cannot serve here, because the result is a RegisterResult and the failure has
    // no code. Registration therefore saves neither token nor box URL to ShareVale.
    postCodec(
        "login/register", request,
        [success, failed](const JsonValue& reply) {
            // Registration has its refusal text under "d", not under "x" as the logins do.
            if (!accepted(reply, "z")) {
                if (failed)
                    failed(reply["d"]);
                return;
            }
            if (success)
                success(RegisterResult::responseWithDic(reply));
        },
        [failed] {
            if (failed)
                failed(JsonValue(kServerError));
        });
}

void PyxLoginAPI::getSdkCodeWithNumber(const Text& number, const Text& name, const Text& type,
                                       std::function<void(std::shared_ptr<PyxBaseResponse>)> success,
                                       Failure failed) {
    JsonValue request{JsonValue::Object()};
    request.set("sj", textValue(number));
    request.set("username", textValue(name));
    request.set("type", textValue(type));
    DovSdpNetTool::sharedTool().PostWithURLString(
        "Sdkhome/yzm", request,
        [success, failed](const JsonValue& reply) {
            // This request does not pass through postCodec, so it needs its own test that the
            // reply is an object.
            if (!reply.isObject()) {
                if (failed)
                    failed(JsonValue(kServerError));
                return;
            }
            if (!accepted(reply, "a")) {
                if (failed)
                    failed(reply["b"]);
                return;
            }
            // The reply itself is not handed on: the caller gets a new model with this fixed
            // message, saying that the code was sent, and with code absent.
            auto model = std::make_shared<PyxBaseResponse>();
            model->mesage = JsonValue("验证码已发送");
            if (success)
                success(model);
        },
        [failed](const NetError&) {
            if (failed)
                failed(JsonValue(kServerError));
        });
}

void PyxLoginAPI::postRealNameToServerWithRealName(const Text& realName, const Text& userNumber,
                                                   std::function<void(std::shared_ptr<rzResult>)> success,
                                                   Failure failed) {
    // The checked name is tied to the user name in ShareVale, which must be set before the call;
    // otherwise the request goes out without "i".
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    request.set("id", textValue(userNumber));
    request.set("r", textValue(realName));
    request.set("i", textValue(store.userName()));
    request.set("g", textValue(store.gameID()));
    postCodec(
        "login/idcheck", request,
        [success, failed](const JsonValue& reply) {
            if (!accepted(reply, "z")) {
                if (failed)
                    failed(reply["b"]);
                return;
            }
            if (success)
                success(rzResult::responseWithDic(reply));
        },
        [failed] {
            if (failed)
                failed(JsonValue(kServerError));
        });
}

void PyxLoginAPI::GetNoticeWithSuccess(std::function<void(std::shared_ptr<GetNotice>)> success,
                                       CodedFailure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    request.set("z", textValue(store.userName()));
    request.set("b", textValue(store.chanelid()));
    request.set("c", textValue(store.gameID()));
    postCodec(
        "Sdkmsg/getmsg", request,
        [success, failed](const JsonValue& reply) {
            // A refusal passes on the server's code but a fixed text, meaning that fetching
            // failed. A lost or undecodable reply gives kServerError with kClientCode instead, so
            // the code tells the two cases apart.
            if (!accepted(reply, "code")) {
                if (failed)
                    failed(JsonValue("获取失败"), reply["code"]);
                return;
            }
            if (success)
                success(GetNotice::responseWithDic(reply));
        },
        [failed] {
            if (failed)
                failed(JsonValue(kServerError), JsonValue(kClientCode));
        });
}

void PyxLoginAPI::SetRoleInfoWithInfoDic(const JsonValue& info, std::function<void()> success,
                                         Failure failed) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    request.set("z", textValue(store.userName()));
    request.set("b", textValue(store.gameID()));
    // The role values are handed on as the caller's JSON values without conversion to text, and an
    // entry missing from info leaves its key out.
    request.set("c", info["roleId"]);
    request.set("d", info["roleName"]);
    request.set("e", info["roleLevel"]);
    request.set("f", info["zoneId"]);
    request.set("x", info["zoneName"]);
    request.set("h", info["ext"]);
    request.set("i", textValue(store.appID()));
    request.set("xh", textValue(store.subUserName()));
    postCodec(
        "User/setRole", request,
        [success, failed](const JsonValue& reply) {
            // Whatever the server says in a refusal, the caller gets one fixed text about wrong
            // information.
            if (!accepted(reply, "code")) {
                if (failed)
                    failed(JsonValue("信息错误"));
                return;
            }
            if (success)
                success();
        },
        [failed] {
            if (failed)
                failed(JsonValue(kServerError));
        });
}

void PyxLoginAPI::LonginOutSendToService() {
    ShareVale& store = ShareVale::sharedInstance();
    // Copied before the request goes out, so that the reply handler can compare it with the name
    // stored by then.
    const Text loggedOut = store.userName();
    JsonValue request{JsonValue::Object()};
    request.set("z", textValue(loggedOut));
    request.set("b", textValue(store.phoneType()));
    request.set("c", textValue(store.gameID()));
    request.set("e", textValue(store.chanelid()));
    request.set("f", textValue(store.appID()));
    request.set("h", textValue(store.version()));
    request.set("d", advertisingId());
    // Calls the client directly because the content of the reply plays no part: a refusal or an
    // undecodable body still empties the name. Only a transfer without an answer leaves it in
    // place.
    NetWorkManager::sharedInstance().PostCouponURL(
        "login/logout", request,
        [loggedOut](const JsonValue&) {
            // A slow reply must not wipe the name of a login that came after it.
            ShareVale& current = ShareVale::sharedInstance();
            // If "a" logs out and "b" is stored before the reply arrives, the names differ and "b"
            // stays.
            if (current.userName() == loggedOut)
                current.setUserName(std::string());
        },
        [](const NetError&) {});
}

// Sends a single heartbeat; nothing here repeats it, so the interval is up to the caller.
void PyxLoginAPI::doUploadUserOlineTimeBlock(std::function<void(const JsonValue& limit)> limit) {
    ShareVale& store = ShareVale::sharedInstance();
    JsonValue request{JsonValue::Object()};
    request.set("n", textValue(store.userName()));
    request.set("g", textValue(store.gameID()));
    NetWorkManager::sharedInstance().PostCouponURL(
        "login/setTime", request,
        [limit](const JsonValue& reply) {
            host::SystemLog::write(("心跳返回 = " + reply.toJson()).c_str());
            // Other statuses and failed transfers pass without a call, so a caller must not wait
            // for limit to run.
            if (reply["z"].intValue() == -2 && limit)
                limit(reply["b"]);
        },
        [](const NetError&) {});
}

std::vector<std::pair<std::string, std::string>> PyxLoginAPI::localAccounts() {
    ShareVale& store = ShareVale::sharedInstance();
    host::PropertyListValue stored;
    std::vector<std::pair<std::string, std::string>> accounts;
    // A missing key and a stored value of another kind both give an empty list.
    if (!store.settings().get(kAccountsKey, stored) || stored.kind() != host::PropertyListValue::Kind::Array)
        return accounts;
    for (const host::PropertyListValue& entry : stored.array()) {
        // Skips whatever is not a pair, so that the two indexes below stay in range and one odd
        // entry does not lose the rest.
        if (entry.kind() != host::PropertyListValue::Kind::Array || entry.array().size() != 2)
            continue;
        // When the password cannot be opened, the account stays listed with an empty one.
        const Text password = store.openText(entry.array()[1].toText());
        accounts.emplace_back(entry.array()[0].toText(), password.value_or(std::string()));
    }
    return accounts;
}

// Rewrites the whole list: the old entry of this name goes and the new pair is put at the end.
// With [a, 1], [b, 2] stored, saving a with 3 leaves [b, 2], [a, 3].
void PyxLoginAPI::userLoginInfoWriteToLocal(const Text& userName, const Text& password) {
    if (!userName || !password)
        return; // a list entry holds both texts
    ShareVale& store = ShareVale::sharedInstance();
    // Sealed before anything is changed, so a failure here leaves the stored list as it was.
    const std::optional<std::string> sealed = store.sealText(*password);
    if (!sealed)
        return;
    std::vector<std::pair<std::string, std::string>> accounts = localAccounts();
    for (const auto& entry : accounts) {
        if (entry.first != *userName)
            continue;
        // A copy, because std::remove moves elements while it compares, and a reference into the
        // vector could change under it.
        const auto found = entry;
        accounts.erase(std::remove(accounts.begin(), accounts.end(), found), accounts.end());
        // The erase has invalidated the iterators of this loop, so it must not go round again.
        break;
    }
    host::PropertyListValue::Array list;
    for (const auto& entry : accounts) {
        // localAccounts gave the passwords in the clear, so each is sealed again before it goes
        // back into the settings.
        const std::optional<std::string> resealed = store.sealText(entry.second);
        if (resealed)
            list.push_back(host::PropertyListValue(host::PropertyListValue::Array{entry.first, *resealed}));
    }
    // Appending keeps the order that localAccounts promises, with the latest save last.
    list.push_back(host::PropertyListValue(host::PropertyListValue::Array{*userName, *sealed}));
    store.settings().set(kAccountsKey, host::PropertyListValue(std::move(list)));
    store.settings().flush();
}

} // namespace sdk
