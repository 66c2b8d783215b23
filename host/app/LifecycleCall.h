#pragma once

#include <string>
#include <vector>

namespace host {

// Life-cycle calls that can be simulated, by their command-line words.
enum class LifecycleCall {
    WillResignActive,    // "resign"
    DidBecomeActive,     // "active"
    DidEnterBackground,  // "background"
    WillEnterForeground, // "foreground"
    MemoryWarning,       // "memwarn"
};

const char* lifecycleCallWord(LifecycleCall call);

// Parses a comma-separated list such as "resign,active,background,foreground,memwarn"
// (spaces around words allowed). On an empty list, an empty item or an unknown
// word answers false with the reason and leaves calls untouched.
bool parseSimulateList(const std::string& text, std::vector<LifecycleCall>& calls,
                       std::string* reason = nullptr);

} // namespace host
