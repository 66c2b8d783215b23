/*
 * Answers questions about the application by asking the main bundle on each call, so nothing is
 * cached or has to be set up here; the platform number is the one constant.
 */
#include "game/services/KelPlatform.h"

#include "host/storage/Bundle.h"

std::string KelPlatform::getBundleID() {
    return host::Bundle::main().identifier();
}

std::string KelPlatform::getAppDisplayName() {
    return host::Bundle::main().name();
}

std::string KelPlatform::getAppVersionName() {
    return host::Bundle::main().shortVersion();
}

std::string KelPlatform::getAppVersionCode() {
    return host::Bundle::main().version();
}

std::string KelPlatform::getMetaDataByKey(const std::string& key) {
    // Null stands for an absent key, so it is tested before toText is called.
    const host::PropertyListValue* value = host::Bundle::main().objectForInfoKey(key);
    // Text as itself, a number as its decimal text; other kinds have no short description.
    return value ? value->toText() : std::string();
}

bool KelPlatform::isItunesSharingEnabled() {
    return host::Bundle::main().fileSharingEnabled();
}

int KelPlatform::getCurrentPlatform() {
    return 1;
}
