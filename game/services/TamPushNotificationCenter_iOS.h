#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/services/TamPushDateRange.h"
#include "host/device/LocalNotificationCenter.h"

// The platform side of the local notifications: builds the notifications the scripts add,
// keeps them until active() hands them to the platform's notification centre, and keeps
// the quiet intervals in which none may fire. Dates are seconds since 1970; times of day
// are "HH:mm:ss" in the default time zone. Main thread only.
class TamPushNotificationCenter_iOS {
public:
    static TamPushNotificationCenter_iOS* getInstance();
    // Drops the collected notifications, the quiet intervals and the sound (tests).
    static void destroyInstance();
    ~TamPushNotificationCenter_iOS();

    // Null gives the platform's default sound; a name becomes "<name>.caf".
    void setNotificationSoundName(const char* name);
    // Collects a notification; nothing is scheduled yet.
    void addLocalNotificationAtTime(double fireDate, const char* alertBody);
    void addLocalNotificationSinceTime(int seconds, const char* alertBody);
    // One notification per listed weekday ("0".."6", comma separated; empty for every day)
    // at that day's next occurrence of the time. Weekday 0 is the locale's first weekday.
    void addLocalNotificationAtNextTime(const std::string& time, const char* alertBody,
                                        const std::string& weekDays);
    // A quiet interval from today at the start time, lasting the hours; it recurs every day
    // and may run past midnight.
    void setInvalidNotificationTimeInterval(const std::string& startTime, int hours);
    // Cancels every scheduled notification and clears the badge; the collected ones stay.
    void removeAllNotification();
    // Schedules the collected notifications in fire-date order, badges 1..n, each moved out
    // of the quiet intervals, and drops the collection.
    void active();

    // False when the date's time of day lies in a quiet interval (both ends included).
    bool isValidTime(double date) const;
    // The end of the quiet time that holds the date, or the date itself.
    double resetFireDate(double date) const;

    const std::vector<host::LocalNotification>& collected() const { return _notifications; }
    const std::vector<TamPushDateRange>& invalidTimes() const { return _invalidTime; }

private:
    TamPushNotificationCenter_iOS() = default;

    std::vector<host::LocalNotification> _notifications;
    std::vector<TamPushDateRange> _invalidTime;
    std::unique_ptr<std::string> _soundName;
};
