/*
 * Collects local notifications and hands them to the host in one batch. The add methods fill
 * _notifications and setInvalidNotificationTimeInterval fills _invalidTime; active() then empties
 * the queue, sorts it, pushes dates out of the quiet intervals, numbers the badges and schedules.
 * The intervals outlast that call and apply to later batches. They are compared by time of day, so
 * an interval set today counts on every day.
 */
#include "game/services/TamPushNotificationCenter_iOS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "base/Log.h"
#include "host/device/DateSource.h"
#include "host/device/Locale.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

TamPushNotificationCenter_iOS* s_platformCenter = nullptr;

// "HH:mm:ss" as seconds into the day; false for another form.
bool parseTimeOfDay(const std::string& text, int& seconds) {
    int hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The extra %c catches trailing text: "08:30:00" converts three fields, "08:30:00x" four and
    // "08:30" only two, so just the first passes. Single digits such as "8:5:0" are accepted.
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &hour, &minute, &second, &tail) != 3)
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    seconds = hour * 3600 + minute * 60 + second;
    return true;
}

// Today (in the default time zone) at the time of day.
bool todayAt(const std::string& time, double& date) {
    int seconds = 0;
    std::tm local{};
    if (!parseTimeOfDay(time, seconds) || !host::DateSource::toLocal(host::DateSource::now(), local))
        return false;
    // The calendar date stays today's and only the clock fields change: 08:30:00 arrives as 30600
    // and splits into 8, 30 and 0.
    local.tm_hour = seconds / 3600;
    local.tm_min = seconds / 60 % 60;
    local.tm_sec = seconds % 60;
    return host::DateSource::fromLocal(local, date);
}

double secondsOfDay(double date) {
    std::tm local{};
    if (!host::DateSource::toLocal(date, local))
        return 0.0;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// How far the date's time of day lies after the interval's start time of day, wrapping
// past midnight: 0 to just under a day.
double sinceIntervalStart(const TamPushDateRange& range, double date) {
    // fmod keeps the sign of its first argument, so a time before the start comes out negative and
    // gains a day. For an interval from 22:00 (79200) and a date at 01:00 (3600), -75600 becomes
    // 10800, three hours in.
    const double since = std::fmod(secondsOfDay(date) - secondsOfDay(range.startDate), kSecondsPerDay);
    return since < 0 ? since + kSecondsPerDay : since;
}

// "abc" reads as 0 and "3x" as 3, as the platform reads numbers from text; false for a
// number that names no weekday (0 to 6), however long its text.
bool weekdayOf(const std::string& text, int& weekday) {
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (number < 0 || number > 6)
        return false;
    weekday = static_cast<int>(number);
    return true;
}

} // namespace

TamPushNotificationCenter_iOS* TamPushNotificationCenter_iOS::getInstance() {
    if (s_platformCenter == nullptr)
        s_platformCenter = new (std::nothrow) TamPushNotificationCenter_iOS();
    return s_platformCenter;
}

void TamPushNotificationCenter_iOS::destroyInstance() {
    delete s_platformCenter;
    s_platformCenter = nullptr;
}

TamPushNotificationCenter_iOS::~TamPushNotificationCenter_iOS() = default;

// Clearing first makes null mean the default sound. Names come without an extension: "bell"
// becomes "bell.caf".
void TamPushNotificationCenter_iOS::setNotificationSoundName(const char* name) {
    _soundName.reset();
    if (name != nullptr)
        _soundName.reset(new std::string(std::string(name) + ".caf"));
}

// Sound and time zone are fixed as the notification is queued, so a later setNotificationSoundName
// affects only those added after it.
void TamPushNotificationCenter_iOS::addLocalNotificationAtTime(double fireDate, const char* alertBody) {
    host::LocalNotification notification;
    notification.fireDate = fireDate;
    notification.timeZone = host::DateSource::timeZoneName();
    notification.soundName = _soundName ? *_soundName : host::LocalNotificationCenter::kDefaultSound;
    notification.alertBody = alertBody != nullptr ? alertBody : "";
    _notifications.push_back(notification);
}

void TamPushNotificationCenter_iOS::addLocalNotificationSinceTime(int seconds, const char* alertBody) {
    addLocalNotificationAtTime(host::DateSource::now() + seconds, alertBody);
}

void TamPushNotificationCenter_iOS::addLocalNotificationAtNextTime(const std::string& time,
                                                                   const char* alertBody,
                                                                   const std::string& weekDays) {
    double target = 0.0;
    if (!todayAt(time, target)) {
        gx::log("local notification: bad time of day \"%s\"", time.c_str());
        return;
    }
    const double now = host::DateSource::now();
    std::tm local{};
    if (!host::DateSource::toLocal(now, local))
        return;
    const int today = host::Locale::weekdayNumber(local.tm_wday);

    const std::string days = weekDays.empty() ? "0,1,2,3,4,5,6" : weekDays;
    size_t start = 0;
    // The last entry ends at days.size(), which sets start one past it and ends the loop.
    while (start <= days.size()) {
        size_t end = days.find(',', start);
        if (end == std::string::npos)
            end = days.size();
        const std::string day = days.substr(start, end - start);
        int weekday = 0;
        if (!weekdayOf(day, weekday)) {
            gx::log("local notification: \"%s\" is no weekday (0 to 6)", day.c_str());
            // The position must move on before continue, or the same bad entry would be read
            // forever.
            start = end + 1;
            continue;
        }
        // Days from today to the wanted weekday; the + 1 is there because weekdays in the text
        // count from 0. With today = 4, weekday 6 gives 3, weekday 3 gives 0 (today), and weekday
        // 1 gives -2, which becomes 5.
        int offset = weekday - today + 1;
        if (offset < 0)
            offset += 7;
        // Only today's entry depends on the clock: at 10:00 a target of 08:30 moves on a week,
        // while one of 12:00 still fires today.
        if (offset == 0 && now >= target)
            offset = 7;
        addLocalNotificationAtTime(target + offset * kSecondsPerDay, alertBody);
        start = end + 1;
    }
}

void TamPushNotificationCenter_iOS::setInvalidNotificationTimeInterval(const std::string& startTime,
                                                                       int hours) {
    TamPushDateRange range;
    if (!todayAt(startTime, range.startDate)) {
        gx::log("local notification: bad time of day \"%s\"", startTime.c_str());
        return;
    }
    range.endDate = range.startDate + hours * 3600.0;
    _invalidTime.push_back(range);
    // The order does not change what isValidTime answers, but it decides which interval moves a
    // date first in resetFireDate.
    std::stable_sort(
        _invalidTime.begin(), _invalidTime.end(),
        [](const TamPushDateRange& a, const TamPushDateRange& b) { return a.endDate < b.endDate; });
    gx::log("setInvalidTime");
}

void TamPushNotificationCenter_iOS::removeAllNotification() {
    host::LocalNotificationCenter& center = host::LocalNotificationCenter::shared();
    center.cancelAll();
    center.setBadgeNumber(0);
}

void TamPushNotificationCenter_iOS::active() {
    if (_notifications.empty())
        return;
    std::vector<host::LocalNotification> notifications;
    // Swapping empties the queue before scheduling, so a second active() does not schedule the
    // same notifications again.
    notifications.swap(_notifications);
    // Badges count up in firing order, so each shows how many have fired so far. The sort uses the
    // requested times, before any date is moved.
    std::stable_sort(notifications.begin(), notifications.end(),
                     [](const host::LocalNotification& a, const host::LocalNotification& b) {
                         return a.fireDate < b.fireDate;
                     });
    int badge = 0;
    for (host::LocalNotification& notification : notifications) {
        if (!isValidTime(notification.fireDate))
            notification.fireDate = resetFireDate(notification.fireDate);
        notification.badgeNumber = ++badge;
        host::LocalNotificationCenter::shared().schedule(notification);
    }
}

bool TamPushNotificationCenter_iOS::isValidTime(double date) const {
    for (const TamPushDateRange& range : _invalidTime) {
        const double length = range.endDate - range.startDate;
        // Both ends count as quiet. For 22:00 plus 9 hours the length is 32400: 01:00 lies 10800
        // in and is refused, 08:00 lies 36000 in and passes. An interval of a day or more refuses
        // every time.
        if (length >= kSecondsPerDay || sinceIntervalStart(range, date) <= length)
            return false;
    }
    return true;
}

double TamPushNotificationCenter_iOS::resetFireDate(double date) const {
    // Each move lands on an interval's end, which may lie inside another interval; a move
    // per interval is enough to leave them all, and a day-long interval never lets go.
    for (size_t moves = 0; moves <= _invalidTime.size(); ++moves) {
        bool moved = false;
        for (const TamPushDateRange& range : _invalidTime) {
            const double length = range.endDate - range.startDate;
            const double since = sinceIntervalStart(range, date);
            // The strict comparison treats a date exactly on the end as outside, which lets the
            // loop finish after a move.
            if (since < length) {
                // Moves the date to the interval's end: 01:00 inside 22:00 to 07:00 gains 32400 -
                // 10800 = 21600 seconds and becomes 07:00. If another interval runs from 06:30 to
                // 08:00, the next round adds 3600 more. The search restarts from the first
                // interval after each move, because one already passed over may hold the new date.
                date += length - since;
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }
    return date;
}
