/*
 * Supplies the current time, which can be pinned, and converts between seconds since 1970 and
 * local calendar fields. The pinned time sits behind a mutex, while the zone lives in the
 * process's TZ variable, which the conversions follow.
 */
#include "host/device/DateSource.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace host {

namespace {

std::mutex s_dateMutex;
bool s_fixed = false;
double s_fixedNow = 0.0;

} // namespace

double DateSource::now() {
    {
        std::lock_guard<std::mutex> lock(s_dateMutex);
        if (s_fixed)
            return s_fixedNow;
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void DateSource::setNow(double seconds) {
    std::lock_guard<std::mutex> lock(s_dateMutex);
    s_fixed = true;
    s_fixedNow = seconds;
}

void DateSource::clearNow() {
    std::lock_guard<std::mutex> lock(s_dateMutex);
    s_fixed = false;
}

std::string DateSource::timeZoneName() {
    // An empty TZ counts as unset, and a leading colon is dropped: ":Europe/Paris" gives
    // "Europe/Paris".
    if (const char* zone = std::getenv("TZ"); zone != nullptr && *zone != '\0')
        return *zone == ':' ? std::string(zone + 1) : std::string(zone);
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && !name.empty())
        return name;
    return "UTC";
}

void DateSource::setTimeZone(const std::string& name) {
    if (name.empty())
        unsetenv("TZ");
    else
        setenv("TZ", name.c_str(), 1);
    // localtime_r need not look at TZ again by itself, so the zone is reloaded here.
    tzset();
}

bool DateSource::toLocal(double seconds, std::tm& local) {
    // Casting NaN or an infinity to an integer type is undefined.
    if (!std::isfinite(seconds))
        return false;
    // Rounds towards the earlier second: -0.5 becomes -1, where a plain cast would give 0.
    const std::time_t time = static_cast<std::time_t>(std::floor(seconds));
    return localtime_r(&time, &local) != nullptr;
}

bool DateSource::fromLocal(std::tm local, double& seconds) {
    local.tm_isdst = -1;
    const std::time_t time = mktime(&local);
    if (time == static_cast<std::time_t>(-1))
        return false;
    seconds = static_cast<double>(time);
    return true;
}

} // namespace host
