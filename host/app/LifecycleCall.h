#pragma once

#include <string>
#include <vector>

namespace host {

// What a run can make the platform do to the application, by its command-line words: the
// life-cycle calls, a changed network and a turned status bar.
enum class LifecycleCall {
    WillResignActive,     // "resign"
    DidBecomeActive,      // "active"
    DidEnterBackground,   // "background"
    WillEnterForeground,  // "foreground"
    MemoryWarning,        // "memwarn"
    NetworkWiFi,          // "wifi": reachable over WiFi
    NetworkCellular,      // "cellular": reachable over the cellular link only
    NetworkOffline,       // "offline": not reachable
    StatusBarOrientation, // "orientation:N": the status bar turns to interface orientation N
};

// One simulated call with its number (the orientation; 0 for the others).
struct SimulatedCall {
    SimulatedCall(LifecycleCall call, int value = 0) : call(call), value(value) {}
    bool operator==(const SimulatedCall& other) const { return call == other.call && value == other.value; }

    LifecycleCall call;
    int value;
};

const char* lifecycleCallWord(LifecycleCall call);

// Parses a comma-separated list such as "resign,active,background,foreground,memwarn"
// or "offline,wifi,orientation:4" (spaces around words allowed). On an empty list, an
// empty item, an unknown word or an orientation that is not a number answers false with
// the reason and leaves calls untouched.
bool parseSimulateList(const std::string& text, std::vector<SimulatedCall>& calls,
                       std::string* reason = nullptr);

} // namespace host
