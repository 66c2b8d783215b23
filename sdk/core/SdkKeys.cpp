#include "sdk/core/SdkKeys.h"

#include "host/storage/Settings.h"

namespace sdk {

namespace {

bool printableAscii(const std::string& text, size_t length) {
    if (text.size() != length)
        return false;
    for (char c : text)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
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

} // namespace sdk
