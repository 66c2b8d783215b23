#pragma once

#include <ctime>
#include <string>

namespace host {

// The platform's clock and default time zone as dates see them. Tests fix the time and
// the zone; a fixed zone is the process's TZ, so local times follow it everywhere.
class DateSource {
public:
    // Seconds since 1970-01-01 00:00:00 UTC: the fixed time, else the system clock.
    static double now();
    static void setNow(double seconds);
    static void clearNow();

    // The default time zone's name: TZ, else /etc/timezone, else "UTC".
    static std::string timeZoneName();
    // Sets TZ (empty unsets it) and reloads the zone.
    static void setTimeZone(const std::string& name);

    // Local calendar fields of a time, and back (tm_isdst -1 lets the zone decide); false
    // when the time cannot be represented.
    static bool toLocal(double seconds, std::tm& local);
    static bool fromLocal(std::tm local, double& seconds);
};

} // namespace host
