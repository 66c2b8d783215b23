#pragma once

#include <string>

#include "game/services/UserSystemBase.h"

namespace host {
class ChannelSdk;
struct Notification;
} // namespace host

// The user system on the channel aggregation SDK: starts the SDK at launch with the
// operator's product key and code, logs in, out and pays through it, reports roles, and
// turns the SDK's result notifications into the engine notifications. The SDK has had
// every application-delegate call from the shell already, so they are not passed on
// again. Tokens, user ids, orders and the operator's keys never reach the log: where the
// log names a result it shows only its "error" code.
class UserSystemImpl : public UserSystemBase {
public:
    // Settings that override the built-in product key and code.
    static constexpr const char* kProductKeySetting = "ChannelProductKey";
    static constexpr const char* kProductCodeSetting = "ChannelProductCode";

    // Makes the class known under "UserSystemImpl"; false when the name is taken.
    static bool registerClass();

    // The SDK's shared instance unless a test gives its own.
    explicit UserSystemImpl(host::ChannelSdk* sdk = nullptr);
    ~UserSystemImpl() override;

    void login() override;
    void logout() override;
    void purchase(const UserSystemMessage* message) override;
    void extraAPI(int type, const std::string& message) override;
    // The Info.plist's "ChannelId".
    std::string getChannelId() override;

    bool applicationDidFinishLaunching() override;
    int supportedInterfaceOrientations() override;

    // The SDK's result notifications.
    void onChannelInitResult(const host::Notification& notification);
    void onChannelLoginResult(const host::Notification& notification);
    void onChannelLogoutResult(const host::Notification& notification);
    void onChannelRechargeResult(const host::Notification& notification);

private:
    host::ChannelSdk& _sdk;
    bool _observing = false;
};
