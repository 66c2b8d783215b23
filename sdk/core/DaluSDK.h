#pragma once

#include <functional>
#include <optional>
#include <string>

namespace host {
class PropertyListValue;
}

namespace sdk {

// The account SDK's one entry point, for the channel adapter: it opens the login window and
// the pay centre, logs out, reports the role, answers return URLs and the allowed interface
// orientations. It keeps no state; code texts of the windows reach the adapter as integers.
class DaluSDK {
public:
    using LoginSuccess = std::function<void(const std::string& loginTime, const std::string& userName,
                                            const std::string& sign, const std::string& realNameStatus)>;
    using LoginFailure = std::function<void(int code, const std::string& message)>;
    using RoleResult = std::function<void(int result)>;
    using PaySuccess = std::function<void(const std::string& message, const std::string& money)>;
    using PayFailure = std::function<void(const std::string& message, int code, const std::string& money)>;

    // The setting holding the box app's identifier, the one source application whose login
    // hand-over is taken; empty (the default) takes none.
    static constexpr const char* kBoxAppSetting = "PyxBoxAppIdentifier";
    static constexpr const char* kQuickLoginNotification = "SendQuickLogin";

    static void didFinishLaunching();
    // False when no login window could open (no view kit, no layout): then no callback runs.
    static bool loadLoginViewResultSuccess(LoginSuccess success, LoginFailure failed);
    // The pay centre for an order of `money` (two decimals); attach travels as the game's
    // extra data.
    static void loadToPayVCWithroleid(const std::string& roleId, const std::string& money,
                                      const std::string& serverId, const std::string& productName,
                                      const std::string& productDesc, const std::string& attach,
                                      PaySuccess success, PayFailure faild);
    static void LoginOut();
    // 2 for incomplete role data (nothing sent), 1 when stored, 0 on any failure.
    static void SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                          const std::string& roleLevel, const std::string& zoneId,
                                          const std::string& zoneName, const std::string& attach,
                                          RoleResult block);

    // The three forms a return URL arrives in. Only the form that names its source application
    // can carry the box app's login hand-over.
    static void handleOpenURL(const std::string& url);
    static void openURL(const std::string& url, const std::string& sourceApplication);
    static void openURLWithOptions(const std::string& url);

    // 26 portrait and landscape, 2 portrait only, 24 landscape (also for none listed).
    static unsigned supportedInterfaceOrientationsForWindow();
    static unsigned orientationMaskFor(const host::PropertyListValue* supported);

    // The platform's integer reading of a code text ("-9" is -9, letters 0).
    static int codeValue(const std::string& text);

    // The account a box app handed over, for the next login window's password page; taken once.
    struct BoxAccount {
        std::string userName;
        std::string password;
    };
    static std::optional<BoxAccount> takeBoxAccount();

private:
    static void returnURL(const std::string& url, const std::string* sourceApplication);
};

} // namespace sdk
