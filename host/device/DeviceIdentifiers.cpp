/*
 * Gives out two random identifiers, created on first request and read back from the settings
 * afterwards. Both getters go through storedIdentifier with the keys swapped, so a new value is
 * compared with its counterpart. A stored text that fails isUuid counts as missing and is
 * replaced.
 */
#include "host/device/DeviceIdentifiers.h"

#include <sys/random.h>

#include <cstdint>
#include <cstdio>

#include "host/storage/Settings.h"

namespace host {

namespace {

std::string storedIdentifier(Settings& settings, const char* key, const char* otherKey) {
    std::string identifier = settings.getString(key);
    if (DeviceIdentifiers::isUuid(identifier))
        return identifier;
    const std::string other = settings.getString(otherKey);
    // Draws again on a clash with the other identifier. An empty result means that no random bytes
    // came; it ends the loop and is returned without being stored, so a later call tries again.
    do
        identifier = DeviceIdentifiers::makeUuid();
    while (!identifier.empty() && identifier == other);
    if (!identifier.empty())
        settings.setString(key, identifier);
    return identifier;
}

} // namespace

std::string DeviceIdentifiers::vendor(Settings& settings) {
    return storedIdentifier(settings, kVendorKey, kAdvertisingKey);
}

std::string DeviceIdentifiers::advertising(Settings& settings) {
    return storedIdentifier(settings, kAdvertisingKey, kVendorKey);
}

std::string DeviceIdentifiers::makeUuid() {
    std::uint8_t b[16];
    std::size_t got = 0;
    while (got < sizeof(b)) {
        // getrandom may deliver fewer bytes than asked for, so each round continues after those
        // already received.
        const ssize_t n = getrandom(b + got, sizeof(b) - got, 0);
        if (n <= 0)
            return std::string();
        got += static_cast<std::size_t>(n);
    }
    // The masks keep the random low bits: 0xAB becomes 0x4B here, and 0xFF in b[8] becomes 0xBF.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // the RFC 4122 variant
    // Room for 32 hex digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

bool DeviceIdentifiers::isUuid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace host
