/*
 * Picks each key at run time: a well-formed setting wins, otherwise the built-in macro is
 * returned. The setting is read again at every call, and the built-in text itself is not checked.
 */
#include "sdk/core/SdkKeys.h"

#include "host/storage/Settings.h"

namespace sdk {

namespace {

// Space (0x20) fails, and so does any byte from 0x80 up, whether char is signed or not. Empty text
// passes, so channelConfigKey() tests for it separately.
bool printableAscii(const std::string& text) {
    for (char c : text)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

bool printableAscii(const std::string& text, size_t length) {
    return text.size() == length && printableAscii(text);
}

std::string fromSetting(const char* key, size_t length, const char* fallback) {
    const std::string value = host::Settings::standard().getString(key);
    return printableAscii(value, length) ? value : std::string(fallback);
}

} // namespace

bool SdkKeys::isKeyTable(const std::string& table) {
    return printableAscii(table, 64);
}

std::string SdkKeys::codecKeyTable() {
    return fromSetting(kCodecKeyTableSetting, 64, PYX_CODEC_KEY_TABLE);
}

std::string SdkKeys::webSignKey() {
    return fromSetting(kWebSignKeySetting, 9, PYX_WEB_SIGN_KEY);
}

std::string SdkKeys::webTabAppKey() {
    return fromSetting(kWebTabAppKeySetting, 12, PYX_WEB_TAB_APP_KEY);
}

std::string SdkKeys::channelConfigKey() {
    // Any length: only the first 8 characters count, and shorter keys are zero-filled.
    const std::string value = host::Settings::standard().getString(kChannelConfigKeySetting);
    return !value.empty() && printableAscii(value) ? value : std::string(PYX_CHANNEL_CONFIG_KEY);
}

} // namespace sdk
