#pragma once

#include <string>

namespace host {

class Settings;

// The device's vendor and advertising identifiers: random (UUID version 4) per
// installation, made on first use and kept in the settings store, distinct from each
// other and never derived from the hardware or the machine's id.
class DeviceIdentifiers {
public:
    static constexpr const char* kVendorKey = "DeviceIdentifierForVendor";
    static constexpr const char* kAdvertisingKey = "DeviceAdvertisingIdentifier";

    // Upper-case UUID text, as the phone writes it.
    static std::string vendor(Settings& settings);
    static std::string advertising(Settings& settings);

    // A new random UUID version 4; empty when the system gives no random bytes.
    static std::string makeUuid();
    static bool isUuid(const std::string& text);
};

} // namespace host
