#pragma once

namespace host {

// The user's calendar settings. Tests set the first weekday; otherwise it is the one of
// the environment's time locale (LC_ALL, LC_TIME, LANG).
class Locale {
public:
    // 1 Sunday, 2 Monday, ..., 7 Saturday.
    static int firstWeekday();
    // A value outside 1..7 returns to the environment's.
    static void setFirstWeekday(int weekday);

    // The standalone weekday number of the calendar: 1 for the first weekday, then up to 7.
    // dayOfWeek counts from Sunday = 0, as std::tm does.
    static int weekdayNumber(int dayOfWeek);
};

} // namespace host
