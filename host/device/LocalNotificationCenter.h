#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace host {

// One local notification as the application hands it to the platform.
struct LocalNotification {
    double fireDate = 0.0; // seconds since 1970 (UTC)
    std::string timeZone;  // the zone the fire date is shown in
    std::string soundName; // a sound file name, or LocalNotificationCenter::kDefaultSound
    std::string alertBody;
    int badgeNumber = 0;
};

// The platform's store of scheduled local notifications and the application's badge
// number. Nothing is shown: scheduled notifications, cancellations and badge changes are
// recorded for tests and, with tracing on, written to the system log. Any thread.
class LocalNotificationCenter {
public:
    static constexpr const char* kDefaultSound = "default";

    static LocalNotificationCenter& shared();

    void schedule(const LocalNotification& notification);
    // Cancels every scheduled notification of the application.
    void cancelAll();
    void setBadgeNumber(int number);

    std::vector<LocalNotification> scheduled() const;
    int badgeNumber() const;
    // How many notifications cancelAll has taken away so far.
    int cancelledCount() const;

    void setTrace(bool trace);
    // Empty, badge 0, tracing off (tests).
    void reset();

private:
    mutable std::mutex _mutex;
    std::vector<LocalNotification> _scheduled;
    int _badgeNumber = 0;
    int _cancelled = 0;
    bool _trace = false;
};

} // namespace host
