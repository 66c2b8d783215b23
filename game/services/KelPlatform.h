#pragma once

#include <string>

// Class-level readers of the application's Info.plist (the main bundle's).
class KelPlatform {
public:
    static std::string getBundleID();
    static std::string getAppDisplayName();
    static std::string getAppVersionName();
    static std::string getAppVersionCode();
    // The value under the key as its description text; empty text when the key is absent.
    static std::string getMetaDataByKey(const std::string& key);
    static bool isItunesSharingEnabled();
    // 1: the platform's number, which the scripts compare.
    static int getCurrentPlatform();
};
