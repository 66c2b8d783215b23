#include "host/stubs/ChannelSdk.h"

#include "host/device/SystemLog.h"

namespace host {

ChannelSdk& ChannelSdk::defaultInstance() {
    static ChannelSdk instance;
    return instance;
}

void ChannelSdk::record(const char* selector, const std::string& argument) {
    _calls.push_back(Call{selector, argument});
    if (_echo)
        SystemLog::write(
            ("channel sdk: " + std::string(selector) + (argument.empty() ? "" : " " + argument)).c_str());
}

void ChannelSdk::applicationWillResignActive() {
    record("applicationWillResignActive:");
}

void ChannelSdk::applicationDidBecomeActive() {
    record("applicationDidBecomeActive:");
}

void ChannelSdk::applicationDidEnterBackground() {
    record("applicationDidEnterBackground:");
}

void ChannelSdk::applicationWillEnterForeground() {
    record("applicationWillEnterForeground:");
}

void ChannelSdk::applicationWillTerminate() {
    record("applicationWillTerminate:");
}

bool ChannelSdk::openURL(const std::string& url) {
    record("openURL:application:options:", url);
    return false;
}

int ChannelSdk::supportedInterfaceOrientations() {
    record("application:supportedInterfaceOrientationsForWindow:");
    return 0;
}

} // namespace host
