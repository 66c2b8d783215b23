#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sdk/kits/JsonValue.h"

namespace host {
class Settings;
}

namespace sdk {

class CredentialSeal;

using Text = std::optional<std::string>;

// The account SDK's store: configuration from the bundle's "Pyx.plist" and channel folder,
// device values, and the session values kept in the settings store under "Pyx_" keys,
// each written through at once (an absent value removes its key). The password, the
// login token and the session id are kept sealed; their getters answer the clear text.
// Used on the main thread only.
class ShareVale {
public:
    // Over a settings store and a bundle folder; the seal's key file lies beside the
    // settings file.
    ShareVale(host::Settings& settings, std::string bundleFolder);
    ~ShareVale();
    ShareVale(const ShareVale&) = delete;
    ShareVale& operator=(const ShareVale&) = delete;

    // Over the standard settings and the main bundle.
    static ShareVale& sharedInstance();
    static void distroyInstance();

    // Configuration, read lazily; an absent value is looked up again on the next read.
    Text appID();
    Text gameID();
    Text appKey();
    Text chanelid();
    Text phoneType();
    Text version();
    void setAppID(Text value) { _appID = std::move(value); }
    void setGameID(Text value) { _gameID = std::move(value); }
    void setAppKey(Text value) { _appKey = std::move(value); }
    void setChanelid(Text value) { _chanelid = std::move(value); }
    void setPhoneType(Text value) { _phoneType = std::move(value); }
    void setVersion(Text value) { _version = std::move(value); }
    // The dictionary of "Pyx.plist", read at each call; absent when missing or not one.
    JsonValue getPyxPlist() const;

    // Instance-held values.
    Text userID, productName, productDesc, iosWapBoxUrl;
    bool isHideSuspend = false;

    // Stored values.
    int32_t loginStyle() const;
    void setLoginStyle(uint32_t value);
    Text userName() const;
    void setUserName(const Text& value);
    Text passWord() const;
    void setPassWord(const Text& value);
    Text sid() const;
    void setSid(const Text& value);
    Text isRz() const;
    void setIsRz(const Text& value);
    Text subUserName() const;
    void setSubUserName(const Text& value);
    Text loginToken() const;
    void setLoginToken(const Text& value);
    JsonValue noticeId() const;
    void setNoticeId(const JsonValue& value);
    bool isNotAutoLogin() const;
    void setIsNotAutoLogin(bool value);
    Text ptbValue() const;
    void setPtbValue(const Text& value);
    int64_t suHomeCount() const;
    void setSuHomeCount(int64_t value);
    int64_t suGiftCount() const;
    void setSuGiftCount(int64_t value);
    int64_t suCouponCount() const;
    void setSuCouponCount(int64_t value);

    host::Settings& settings() { return _settings; }
    // Seals and opens values for the store (the account list uses it too).
    std::optional<std::string> sealText(const std::string& clear) const;
    Text openText(const std::string& sealed) const;

    // The channel id a channel folder gives: the first name of its sorted recursive
    // listing without spaces and line feeds, or empty when there is none.
    static std::string channelFromFolder(const std::string& folder);

private:
    Text readText(const char* key) const;
    void writeText(const char* key, const Text& value);
    Text readSealed(const char* key) const;
    void writeSealed(const char* key, const Text& value);
    Text plistText(const char* key) const;

    host::Settings& _settings;
    std::string _bundleFolder;
    std::unique_ptr<CredentialSeal> _seal;
    Text _appID, _gameID, _appKey, _chanelid, _phoneType, _version;
};

} // namespace sdk
