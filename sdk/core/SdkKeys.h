#pragma once

// The account SDK's built-in keys. Each has a default that a deployment replaces by
// defining the macro at build time (-DPYX_...=\"...\") and that a setting of the same
// purpose overrides at run time (SdkKeys.cpp). Keys are never logged.

// The body codec's table: 64 printable ASCII characters, the same the account server uses.
#ifndef PYX_CODEC_KEY_TABLE
#define PYX_CODEC_KEY_TABLE "k7Qm2Zr9Tx4Wb8Nc1Vd6Hs3Lf5Gp0Jy!Ue#Ia$Ob%Pc&Rd*Se+Tf-Ug=Vh?Wi@Xj"
#endif
// The key of the signed web query: 9 printable ASCII characters.
#ifndef PYX_WEB_SIGN_KEY
#define PYX_WEB_SIGN_KEY "w3bS1gnK9"
#endif
// The app key of the user centre's signed web tabs: 12 printable ASCII characters.
#ifndef PYX_WEB_TAB_APP_KEY
#define PYX_WEB_TAB_APP_KEY "t4bAppK3y8Qz"
#endif
// The key text of the encrypted channel configuration file (its first 8 characters are the
// DES key): printable ASCII.
#ifndef PYX_CHANNEL_CONFIG_KEY
#define PYX_CHANNEL_CONFIG_KEY "malvosteq"
#endif

#include <string>

namespace sdk {

class SdkKeys {
public:
    static constexpr const char* kCodecKeyTableSetting = "PyxCodecKeyTable";
    static constexpr const char* kWebSignKeySetting = "PyxWebSignKey";
    static constexpr const char* kWebTabAppKeySetting = "PyxWebTabAppKey";
    static constexpr const char* kChannelConfigKeySetting = "PyxChannelConfigKey";

    // The setting when it holds a well-formed key, else the built-in default.
    static std::string codecKeyTable();
    static std::string webSignKey();
    static std::string webTabAppKey();
    static std::string channelConfigKey();

    // 64 printable ASCII characters.
    static bool isKeyTable(const std::string& table);
};

} // namespace sdk
