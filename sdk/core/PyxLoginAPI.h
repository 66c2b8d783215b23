#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/core/ShareVale.h"
#include "sdk/kits/JsonValue.h"

namespace sdk {

class GetNotice;
class LoginResult;
class PyxBaseResponse;
class RegisterResult;
class rzResult;

// The account server's login-side requests. Each builds its dictionary from its arguments
// and ShareVale (an absent value leaves its key out), posts it, tests the reply's status
// and calls exactly one of its callbacks on the main queue.
class PyxLoginAPI {
public:
    using LoginSuccess = std::function<void(std::shared_ptr<LoginResult>)>;
    // (message, code): the server's values as its reply holds them.
    using CodedFailure = std::function<void(const JsonValue& message, const JsonValue& code)>;
    using Failure = std::function<void(const JsonValue& message)>;

    static constexpr const char* kServerError = "服务器错误";
    static constexpr const char* kNoConnection = "无法连接服务器";
    static constexpr const char* kClientCode = "501";
    static constexpr const char* kAccountsKey = "Pyx_accounts";

    static void LonginWithUsername(const Text& userName, const Text& passWorld, LoginSuccess success,
                                   CodedFailure failed);
    static void doPhoneYzmLoginWithNumber(const Text& number, const Text& code, LoginSuccess success,
                                          CodedFailure failed);
    static void doNoPwdLoginWithSuccess(LoginSuccess success, CodedFailure failed);
    static void registerNewWithUsername(const Text& userName, const Text& passWorld,
                                        std::function<void(std::shared_ptr<RegisterResult>)> success,
                                        Failure failed);
    static void getSdkCodeWithNumber(const Text& number, const Text& name, const Text& type,
                                     std::function<void(std::shared_ptr<PyxBaseResponse>)> success,
                                     Failure failed);
    static void postRealNameToServerWithRealName(const Text& realName, const Text& userNumber,
                                                 std::function<void(std::shared_ptr<rzResult>)> success,
                                                 Failure failed);
    static void GetNoticeWithSuccess(std::function<void(std::shared_ptr<GetNotice>)> success,
                                     CodedFailure failed);
    // `info` holds "roleId", "roleName", "roleLevel", "zoneId", "zoneName" and "ext".
    static void SetRoleInfoWithInfoDic(const JsonValue& info, std::function<void()> success, Failure failed);
    // No callbacks: any reply empties the stored user name, while it is still the one
    // that logged out.
    static void LonginOutSendToService();
    // Calls `limit` with the reply's "b" when its "z" is -2.
    static void doUploadUserOlineTimeBlock(std::function<void(const JsonValue& limit)> limit);

    // Puts [user name, password] last in "Pyx_accounts", once per name.
    static void userLoginInfoWriteToLocal(const Text& userName, const Text& password);
    // The stored list in the clear, oldest first.
    static std::vector<std::pair<std::string, std::string>> localAccounts();
};

} // namespace sdk
