#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/storage/PropertyListValue.h"
#include "host/stubs/ChannelPlugin.h"

namespace sdk {

// The SDK's plug-in for the channel aggregation SDK: the aggregator's initialise, login,
// logout, pay and role calls become the SDK's windows and requests, and their outcomes go
// back as the aggregator's result records. One shared instance (defaultChannel), main
// thread only. ChannelAdapterConfig.cpp holds the configuration file and its decryption.
//
// Its channel configuration comes from the aggregator or from a file the aggregator's
// packaging puts in the bundle: "channelconfig.cfg", a property list, or a keyed archive of
// one encrypted with single DES (ECB, PKCS#7 padding). The file is configuration without
// integrity, not a secret; its key text is SdkKeys::channelConfigKey().
class ChannelAdapter : public host::ChannelPlugin {
public:
    static constexpr const char* kConfigResource = "channelconfig.cfg";
    // The "error" of the login result the game hears when no login window could open.
    static constexpr long long kLoginWindowFailed = 1;
    // The channel code when neither the aggregator nor the bundle names one.
    static constexpr const char* kDefaultChannelCode = "977";

    static ChannelAdapter& defaultChannel();
    // Makes the plug-in known to the aggregator by its class name; false when taken.
    static bool registerClass();

    // Fixed answers.
    std::string channelName() const { return "Vostel_iOS"; }
    std::string channelVersion() const { return "2.71"; }
    std::string frameworkVersion() const { return "v1"; }
    std::string appId() const { return std::string(); }
    std::string appKey() const { return std::string(); }
    std::string appName() const { return std::string(); }
    int64_t loginCheckLevel() const { return 1; }
    int64_t initWithDictionary(const host::PropertyListValue::Dictionary& config);

    // Stores the configuration, sets up the SDK and reports the initialisation (always 1).
    int64_t initWithDictionary(const host::PropertyListValue::Dictionary& config, const void* application,
                               const host::PropertyListValue::Dictionary& launchOptions) override;
    // Opens the login window unless one is open already; a window that cannot open is
    // reported to the game as a failed login.
    int64_t login() override;
    int64_t logout() override;
    void isLogined(const std::function<void(bool)>& callback) const;
    std::string userId() const;
    std::string userNick() const;
    std::string sessionId() const;
    // Empty texts change nothing.
    void updateUserId(const std::string& userId);
    void updateUserNick(const std::string& userNick);
    void updateUserDict(const host::PropertyListValue::Dictionary& dict);
    void updatePayDict(const host::PropertyListValue::Dictionary& dict);
    // "realName", "age", "realResumeGame" and "other" for the current login.
    host::PropertyListValue::Dictionary realNameInfo() const;
    void updateRoleInfoWith(const host::ChannelCooperation::Role& role);
    // The role goes to the account server; the outcome is only logged.
    void updateRoleInfoWith(const host::ChannelCooperation::Role& role, bool isCreate) override;
    // Opens the pay centre for the product's amount with two decimals; the aggregator's order
    // id travels as the game's extra data.
    int64_t buyOrderId(const std::string& orderId, const host::ChannelCooperation::Product& product,
                       const host::ChannelCooperation::Role& role) override;
    void handleOpenURL(const std::string& url) override;
    void openURL(const std::string& url, const std::string& sourceApplication,
                 const std::string& annotation) override;
    void openURLWithOptions(const std::string& url) override;
    unsigned supportedInterfaceOrientationsForWindow() override;
    // The aggregator's "channel_type", else the bundle file's (none when the file lacks the
    // key), else "977" when there is no readable file.
    std::optional<std::string> channelCode() override;

    // Names of unsupported operations; nothing fills it.
    std::vector<std::string> unsupportedFunctionList;

    // The bundle's channel configuration; empty when the file is missing or unreadable.
    static host::PropertyListValue::Dictionary findConfigDict();
    // Single DES, ECB, PKCS#7 under the first 8 bytes of the key text (zero-filled when
    // shorter); none on any failure.
    static std::optional<std::vector<uint8_t>> DES128DecryptData(const std::vector<uint8_t>& data,
                                                                 const std::string& key);
    // "a=1&b=2" as {a: 1, b: 2}; the last piece of a part is its value, a part without "="
    // is stored under itself.
    static host::PropertyListValue::Dictionary praramsDicFromAtEqualStr(const std::string& text);

private:
    ChannelAdapter();
};

} // namespace sdk
