#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/stubs/ChannelCooperation.h"
#include "host/stubs/ChannelPlugin.h"

namespace host {

class NotificationCenter;

// Stand-in for the channel aggregation SDK, a closed vendor library on the phone that
// the shell hands its application-delegate calls to before it handles them itself, and
// that the user-system implementation starts, logs in through and pays through.
//
// It records every call by its selector name, in order, and answers from a script of
// answers that a test sets (setAnswers) or a headless run gives in the environment
// setting VOSTEL_CHANNEL_ANSWERS (parseAnswers). Results are posted at once, on the
// calling thread, as platform notifications whose user info holds the integer "error"
// (0 success) and the call's data. Tokens, user ids and orders are kept for tests but
// never written to the log.
//
// When a channel plug-in is registered (ChannelPlugin::kClassName), the SDK's own calls go
// to it instead of the script of answers, and its result records become the same
// notifications; the plug-in reaches this SDK through the cooperation object.
class ChannelSdk {
public:
    // The notifications it posts on its notification centre.
    static constexpr const char* kInitResultNotification = "ChannelSdkInitResultNotification";
    static constexpr const char* kLoginResultNotification = "ChannelSdkLoginResultNotification";
    static constexpr const char* kLogoutResultNotification = "ChannelSdkLogoutResultNotification";
    static constexpr const char* kPayResultNotification = "ChannelSdkPayResultNotification";
    // The environment setting a headless run answers from.
    static constexpr const char* kAnswersVariable = "VOSTEL_CHANNEL_ANSWERS";

    struct Call {
        std::string selector;
        std::string argument; // the URL, activity type, token, error or payload; else empty
    };

    // What the SDK's operator issued for the game.
    struct InitConfig {
        std::string productKey;
        std::string productCode;
    };

    struct RoleInfo {
        std::string serverName;
        std::string roleName;
        std::string serverId;
        std::string roleId;
        std::string balance;
        std::string vipLevel;
        std::string roleLevel;
        std::string partyName;
        std::string createTime;
        std::string fightPower;
    };

    struct PayOrder {
        std::string goodsId;
        std::string productName;
        std::string cpOrderId;
        long long count = 0;
        double amount = 0.0;
        std::string callbackUrl;
        std::string extraParams;
    };

    struct RoleReport {
        RoleInfo role;
        bool isCreate = false;
    };

    // The script of answers. Every code is the "error" the result notification carries.
    struct Answers {
        int initError = 0;
        int loginError = 0;
        std::string userToken = "token-of-the-player";
        std::string userId = "10001";
        int logoutError = 0;
        int payError = 0;
        std::string orderId = "channel-order-1";
        int channelType = 0;
        // The SDK's own orientation answer; 0 leaves the choice to the application.
        int orientations = 0;
    };

    static ChannelSdk& defaultInstance();

    ChannelSdk();
    ~ChannelSdk();
    ChannelSdk(const ChannelSdk&) = delete;
    ChannelSdk& operator=(const ChannelSdk&) = delete;

    ChannelCooperation& cooperation() { return *_cooperation; }
    // The registered channel plug-in's shared instance, or null when none is registered.
    ChannelPlugin* plugin();

    // Posts on the platform's default centre unless told otherwise.
    void setNotificationCenter(NotificationCenter* center) { _center = center; }
    NotificationCenter& notificationCenter();
    void setAnswers(const Answers& answers) { _answers = answers; }
    const Answers& answers() const { return _answers; }
    // Reads "key=value" items separated by ';' over the defaults: init, login, token, uid,
    // logout, pay, order, channel, orientations. False with the reason, answers untouched,
    // on an unknown key or a code that is not a number.
    static bool parseAnswers(const std::string& text, Answers& answers, std::string* reason = nullptr);
    // Takes the answers from VOSTEL_CHANNEL_ANSWERS when it is set; false with the reason
    // when it cannot be read.
    bool loadAnswersFromEnvironment(std::string* reason = nullptr);

    // The SDK's own calls.
    void initWithConfig(const InitConfig& config);
    void login();
    void logout();
    void payOrderInfo(const PayOrder& order, const RoleInfo& role);
    void updateRoleInfo(const RoleInfo& role, bool isCreate);
    int channelType();
    // The user id of the last successful login; empty before.
    std::string currentUserId();

    // The application-delegate calls.
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    bool openURL(const std::string& url);
    bool openURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation);
    bool handleOpenURL(const std::string& url);
    bool continueUserActivity(const std::string& activityType);
    void didRegisterForRemoteNotifications(const std::string& deviceToken);
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    void didReceiveRemoteNotification(const std::string& payload);
    // Orientation mask; 0 leaves the choice to the application.
    int supportedInterfaceOrientations();

    const std::vector<Call>& calls() const { return _calls; }
    // How often a selector was called.
    int count(const std::string& selector) const;
    const InitConfig& initConfig() const { return _initConfig; }
    const std::vector<std::pair<PayOrder, RoleInfo>>& payments() const { return _payments; }
    const std::vector<RoleReport>& roleReports() const { return _roleReports; }
    // Forgets the calls, payments, reports and the logged-in user; the answers stay.
    void clearCalls();
    // Also writes each call's selector to the system log, for runs that trace the life cycle.
    void setEcho(bool echo) { _echo = echo; }

private:
    void record(const char* selector, const std::string& argument = std::string());
    void post(const char* name, int error, const std::vector<std::pair<const char*, std::string>>& info);

    std::vector<Call> _calls;
    bool _echo = false;
    NotificationCenter* _center = nullptr;
    Answers _answers;
    InitConfig _initConfig;
    std::string _userId;
    std::vector<std::pair<PayOrder, RoleInfo>> _payments;
    std::vector<RoleReport> _roleReports;
    std::unique_ptr<ChannelCooperation> _cooperation;
    int _ordersIssued = 0;
};

} // namespace host
