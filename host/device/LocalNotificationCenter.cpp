/*
 * Records scheduled local notifications, the badge number and a running count of cancellations,
 * all guarded by one mutex. Scheduling, cancelling and setting the badge copy the trace flag while
 * they hold the lock and write to the system log after releasing it, so a log write does not hold
 * up other callers. The getters return copies, which later changes do not touch.
 */
#include "host/device/LocalNotificationCenter.h"

#include <cstdio>
#include <ctime>

#include "host/device/DateSource.h"
#include "host/device/SystemLog.h"

namespace host {

namespace {

std::string localDateText(double seconds) {
    std::tm local{};
    // The "?" stays when the time cannot be converted. The text is in the process's local zone,
    // not in the notification's own timeZone.
    char text[64] = "?";
    if (DateSource::toLocal(seconds, local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

} // namespace

LocalNotificationCenter& LocalNotificationCenter::shared() {
    static LocalNotificationCenter center;
    return center;
}

void LocalNotificationCenter::schedule(const LocalNotification& notification) {
    bool trace = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Entries are appended as given: equal ones are all kept, and the fire date is not
        // checked.
        _scheduled.push_back(notification);
        trace = _trace;
    }
    if (trace) {
        // Reads the caller's object rather than the stored entry, so no lock is needed here.
        const std::string line = "local notification: scheduled " + localDateText(notification.fireDate) +
                                 " " + notification.timeZone + " badge " +
                                 std::to_string(notification.badgeNumber) + " sound " +
                                 notification.soundName + ": " + notification.alertBody;
        SystemLog::write(line.c_str());
    }
}

void LocalNotificationCenter::cancelAll() {
    size_t count = 0;
    bool trace = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The count must be taken before clear(). Cancelling three notifications and later two
        // leaves _cancelled at 5.
        count = _scheduled.size();
        _cancelled += static_cast<int>(count);
        _scheduled.clear();
        trace = _trace;
    }
    if (trace)
        SystemLog::write(("local notification: cancelled " + std::to_string(count)).c_str());
}

void LocalNotificationCenter::setBadgeNumber(int number) {
    bool trace = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The badgeNumber inside a scheduled notification is only stored with it and does not
        // change this value.
        _badgeNumber = number;
        trace = _trace;
    }
    if (trace)
        SystemLog::write(("local notification: badge " + std::to_string(number)).c_str());
}

std::vector<LocalNotification> LocalNotificationCenter::scheduled() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _scheduled;
}

int LocalNotificationCenter::badgeNumber() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _badgeNumber;
}

int LocalNotificationCenter::cancelledCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _cancelled;
}

void LocalNotificationCenter::setTrace(bool trace) {
    std::lock_guard<std::mutex> lock(_mutex);
    _trace = trace;
}

void LocalNotificationCenter::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Entries dropped here do not count as cancelled, and nothing is logged.
    _scheduled.clear();
    _badgeNumber = 0;
    _cancelled = 0;
    _trace = false;
}

} // namespace host
