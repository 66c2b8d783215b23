#include "host/device/Locale.h"

#include <atomic>

#include <langinfo.h>
#include <locale.h>

namespace host {

namespace {

std::atomic<int> s_firstWeekday{0};

int environmentFirstWeekday() {
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return 1;
    // Counted from the locale's week start date, which is a Sunday in every locale we ship.
    const char* value = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale);
    int weekday = value != nullptr ? static_cast<unsigned char>(value[0]) : 1;
    freelocale(locale);
    return weekday >= 1 && weekday <= 7 ? weekday : 1;
}

} // namespace

int Locale::firstWeekday() {
    const int weekday = s_firstWeekday.load();
    return weekday != 0 ? weekday : environmentFirstWeekday();
}

void Locale::setFirstWeekday(int weekday) {
    s_firstWeekday.store(weekday >= 1 && weekday <= 7 ? weekday : 0);
}

int Locale::weekdayNumber(int dayOfWeek) {
    return ((dayOfWeek + 1 - firstWeekday()) % 7 + 7) % 7 + 1;
}

} // namespace host
